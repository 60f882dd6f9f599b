/*
 * Builds the shared exchange state, with its events and lock, on the first Link_State call and
 * destroys them at static destruction.
 */
#include "serlink/link_state.h"

namespace serlink {

LinkState::LinkState()
    : Done(platform::Event_Create()), Reply(platform::Event_Create()),
      CommandLock(platform::Lock_Create()) {}

LinkState::~LinkState() {
    platform::Event_Destroy(Done);
    platform::Event_Destroy(Reply);
    platform::Lock_Destroy(CommandLock);
}

LinkState &Link_State() {
    static LinkState state;
    return state;
}

} // namespace serlink
