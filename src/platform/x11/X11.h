#pragma once

// X11 helpers shared by the platform layer's X11 code; nothing outside src/platform includes this.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace dorvanik::platform::x11 {

// A reply or event of the X server, which the caller frees.
struct FreeReply
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The atom of a name, made when the server has none yet; XCB_ATOM_NONE when the server does not
// answer.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

// The connection the toolkit's own windows live on, or null when the session is not an X11 one.
xcb_connection_t* toolkitConnection();

} // namespace dorvanik::platform::x11
