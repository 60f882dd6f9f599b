# nlohmann_json_headers: Debian's nlohmann-json3-dev, header-only. Its CMake package puts all
# of /usr/include on the include path, which would hand the MinGW builds the Linux C headers,
# so every build sees a folder that holds the nlohmann headers and nothing else.
find_path(QB_NLOHMANN_ROOT nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT QB_NLOHMANN_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found: scripts/bootstrap installs nlohmann-json3-dev")
endif()
set(QB_NLOHMANN_INCLUDE ${CMAKE_BINARY_DIR}/nlohmann-include)
file(MAKE_DIRECTORY ${QB_NLOHMANN_INCLUDE})
file(CREATE_LINK ${QB_NLOHMANN_ROOT}/nlohmann ${QB_NLOHMANN_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${QB_NLOHMANN_INCLUDE})
