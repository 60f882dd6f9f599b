// Parameter names from a function's definition, since SDCC's records do not tell them from
// its locals.
#include "host/source/parameters.h"

#include <gtest/gtest.h>

namespace {

struct DefinitionCase {
    const char *Name;
    const char *Text;
    std::vector<std::string> Expected;
};

class ParametersFromDefinition : public testing::TestWithParam<DefinitionCase> {};

TEST_P(ParametersFromDefinition, NamesEachParameter) {
    const std::optional<std::vector<std::string>> names =
        Parameters_FromDefinition(GetParam().Text, "f");
    // An empty list is still an answer: f(void) gives a value holding no names. No value at all
    // would make the dereference below undefined, so the test stops here.
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, GetParam().Expected);
}

// Only commas of the outer list separate parameters. In the function pointer case the comma inside
// its own parameter list is passed over, and the name comes from (*apply). A name must match
// whole: the f at the end of ff is skipped, so the result is y and not x.
INSTANTIATE_TEST_SUITE_P(
    Definitions, ParametersFromDefinition,
    testing::Values(
        DefinitionCase{"OneScalar", "unsigned char f(unsigned char v) {", {"v"}},
        DefinitionCase{"Void", "void f(void) {", {}}, DefinitionCase{"Empty", "void f() {", {}},
        DefinitionCase{
            "SpacesAndQualifiers", "int f (__xdata char *p, const int  count ) {", {"p", "count"}},
        DefinitionCase{"Array", "void f(char buf[8], int n)", {"buf", "n"}},
        DefinitionCase{"FunctionPointer",
                       "int f(unsigned char (*apply)(unsigned char, int), char k) __reentrant",
                       {"apply", "k"}},
        DefinitionCase{"OverLines", "unsigned char\nf(int a,\n  int b)\n{", {"a", "b"}},
        DefinitionCase{"NameInsideAnother", "void ff(int x); void f(int y)", {"y"}}),
    [](const testing::TestParamInfo<DefinitionCase> &info) { return info.param.Name; });

// The first text never closes its list and the second defines only g, so both give no value.
TEST(ParametersFromDefinition, AnUnfinishedListIsNoAnswer) {
    EXPECT_FALSE(Parameters_FromDefinition("int f(int a,", "f"));
    EXPECT_FALSE(Parameters_FromDefinition("int g(int a)", "f"));
}

} // namespace
