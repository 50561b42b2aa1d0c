/*
 * Connects to an X server through libxcb functions looked up once per process with dlopen and
 * dlsym, and answers screen, window-list and close-request queries. Xcb() fills the function table
 * on first use; Open builds a TImpl holding that table, the connection and the selected screen,
 * and wraps it in a TX11Display. Each query goes through TImpl helpers that send one request, wait
 * for its reply and free it, so every call is a blocking round trip. A TX11Display owns its
 * connection and disconnects it when destroyed.
 */
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#include "setup/platform/x11_display.h"

namespace setup {

namespace {

// libxcb's calls, looked up in the library loaded at run time; the declarations of <xcb/xcb.h>
// give their types only.
struct TXcb {
  // Handle from dlopen; nothing here closes it, so it stays open for the process.
  void* Library = nullptr;
// Each entry is a function pointer with exactly the type of the libxcb function of the same name,
// null until Load fills it.
#define SCRIVET_XCB_CALL(name) decltype(&::name) name = nullptr;
  SCRIVET_XCB_CALL(xcb_connect)
  SCRIVET_XCB_CALL(xcb_connection_has_error)
  SCRIVET_XCB_CALL(xcb_disconnect)
  SCRIVET_XCB_CALL(xcb_flush)
  SCRIVET_XCB_CALL(xcb_get_setup)
  SCRIVET_XCB_CALL(xcb_setup_roots_iterator)
  SCRIVET_XCB_CALL(xcb_screen_next)
  SCRIVET_XCB_CALL(xcb_setup_pixmap_formats)
  SCRIVET_XCB_CALL(xcb_setup_pixmap_formats_length)
  SCRIVET_XCB_CALL(xcb_intern_atom)
  SCRIVET_XCB_CALL(xcb_intern_atom_reply)
  SCRIVET_XCB_CALL(xcb_get_property)
  SCRIVET_XCB_CALL(xcb_get_property_reply)
  SCRIVET_XCB_CALL(xcb_get_property_value)
  SCRIVET_XCB_CALL(xcb_get_property_value_length)
  SCRIVET_XCB_CALL(xcb_query_tree)
  SCRIVET_XCB_CALL(xcb_query_tree_reply)
  SCRIVET_XCB_CALL(xcb_query_tree_children)
  SCRIVET_XCB_CALL(xcb_query_tree_children_length)
  SCRIVET_XCB_CALL(xcb_send_event)
#undef SCRIVET_XCB_CALL

  // Loads the library once for the process; false when it or one of its calls is missing.
  bool Load() {
    // RTLD_NOW resolves libxcb's own symbols at load, so a broken library fails here instead of at
    // a later call; RTLD_LOCAL keeps them out of the global namespace.
    Library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (Library == nullptr) return false;
    bool complete = true;
    auto find = [&](auto& call, const char* name) {
      // The pointer type comes from the member itself, so one lambda serves every entry; one
      // missing name makes complete false, but the remaining lookups still run.
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(Library, name));
      complete = complete && call != nullptr;
    };
#define SCRIVET_XCB_FIND(name) find(name, #name);
    SCRIVET_XCB_FIND(xcb_connect)
    SCRIVET_XCB_FIND(xcb_connection_has_error)
    SCRIVET_XCB_FIND(xcb_disconnect)
    SCRIVET_XCB_FIND(xcb_flush)
    SCRIVET_XCB_FIND(xcb_get_setup)
    SCRIVET_XCB_FIND(xcb_setup_roots_iterator)
    SCRIVET_XCB_FIND(xcb_screen_next)
    SCRIVET_XCB_FIND(xcb_setup_pixmap_formats)
    SCRIVET_XCB_FIND(xcb_setup_pixmap_formats_length)
    SCRIVET_XCB_FIND(xcb_intern_atom)
    SCRIVET_XCB_FIND(xcb_intern_atom_reply)
    SCRIVET_XCB_FIND(xcb_get_property)
    SCRIVET_XCB_FIND(xcb_get_property_reply)
    SCRIVET_XCB_FIND(xcb_get_property_value)
    SCRIVET_XCB_FIND(xcb_get_property_value_length)
    SCRIVET_XCB_FIND(xcb_query_tree)
    SCRIVET_XCB_FIND(xcb_query_tree_reply)
    SCRIVET_XCB_FIND(xcb_query_tree_children)
    SCRIVET_XCB_FIND(xcb_query_tree_children_length)
    SCRIVET_XCB_FIND(xcb_send_event)
#undef SCRIVET_XCB_FIND
    return complete;
  }
};

// The library stays loaded for the rest of the process once it was found.
const TXcb* Xcb() {
  // A function-local static is initialised once even under concurrent first calls; a failed load
  // is remembered as null, so the library is not tried again.
  static const TXcb* const loaded = [] {
    static TXcb xcb;
    return xcb.Load() ? &xcb : nullptr;
  }();
  return loaded;
}

template <typename T>
struct TFreeReply {
  // libxcb replies are allocated with malloc and must be released with free, which this deleter
  // does when a TReply leaves scope.
  void operator()(T* reply) const { std::free(reply); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFreeReply<T>>;

}  // namespace

struct TX11Display::TImpl {
  // Refers to the static table inside Xcb(), which outlives every display.
  const TXcb& X;
  xcb_connection_t* Connection = nullptr;
  // Points into the connection's setup data, so it is valid only while Connection stays open.
  xcb_screen_t* Root = nullptr;

  ~TImpl() {
    // Also runs when Open gives up after connecting, so a connection in error state is still
    // disconnected.
    if (Connection != nullptr) X.xcb_disconnect(Connection);
  }

  xcb_atom_t Atom(const char* name) {
    // only_if_exists is 0, so the server creates a missing atom; a failed request yields
    // XCB_ATOM_NONE, which Property treats as absent.
    TReply<xcb_intern_atom_reply_t> reply(X.xcb_intern_atom_reply(
        Connection, X.xcb_intern_atom(Connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  // The property's bytes; nothing when the window has no such property.
  std::optional<std::string> Property(xcb_window_t window, xcb_atom_t property) {
    if (property == XCB_ATOM_NONE) return std::nullopt;
    // Reads from offset 0 up to 1 << 16 32-bit units of any type without deleting the property; a
    // longer value is cut at that length.
    TReply<xcb_get_property_reply_t> reply(X.xcb_get_property_reply(
        Connection, X.xcb_get_property(Connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
    // A reply of type NONE is the server saying the window has no such property, as distinct from
    // an empty one.
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    // A negative length is clamped to 0 before the size conversion.
    const int length = X.xcb_get_property_value_length(reply.get());
    return std::string(static_cast<const char*>(X.xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(std::max(length, 0)));
  }

  // A property of 32-bit values (windows, atoms).
  std::vector<std::uint32_t> Values(xcb_window_t window, xcb_atom_t property) {
    std::vector<std::uint32_t> values;
    const std::optional<std::string> bytes = Property(window, property);
    if (!bytes) return values;
    // Trailing bytes that do not fill a whole 32-bit value are dropped: 10 bytes give 2 values.
    values.resize(bytes->size() / 4);
    std::memcpy(values.data(), bytes->data(), values.size() * 4);
    return values;
  }

  // Window ids as the server lists them, bottom to top in stacking order; empty when the query
  // fails, for example for a window that no longer exists.
  std::vector<xcb_window_t> Children(xcb_window_t window) {
    TReply<xcb_query_tree_reply_t> reply(
        X.xcb_query_tree_reply(Connection, X.xcb_query_tree(Connection, window), nullptr));
    if (!reply) return {};
    const xcb_window_t* children = X.xcb_query_tree_children(reply.get());
    return {children, children + X.xcb_query_tree_children_length(reply.get())};
  }

  // Builds a 32-bit-format ClientMessage about `window` and sends it to `target` without
  // propagation; only the first two data words are set, the other three stay zero.
  bool SendClientMessage(xcb_window_t target, xcb_window_t window, xcb_atom_t type, std::uint32_t first,
                         std::uint32_t second, std::uint32_t mask) {
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    X.xcb_send_event(Connection, 0, target, mask, reinterpret_cast<const char*>(&event));
    // xcb_send_event only queues the event, so the flush both sends it and reports whether the
    // connection could be written; a value above 0 means success.
    return X.xcb_flush(Connection) > 0;
  }
};

TX11Display::TX11Display(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}

TX11Display::~TX11Display() = default;

std::unique_ptr<TX11Display> TX11Display::Open(const std::string& display) {
  // An empty name is refused before libxcb is loaded, so an unset DISPLAY never triggers dlopen.
  if (display.empty()) return nullptr;
  const TXcb* xcb = Xcb();
  if (xcb == nullptr) return nullptr;
  // Connection and Root start null, so an early return disconnects only what was actually
  // connected.
  auto impl = std::make_unique<TImpl>(TImpl{*xcb});
  int screen = 0;
  // xcb_connect writes into `screen` the screen number parsed from the name: 1 for ":0.1", 0 for
  // ":0".
  impl->Connection = xcb->xcb_connect(display.c_str(), &screen);
  // On error xcb_connect still returns a connection object; it is already stored in impl, so the
  // TImpl destructor disconnects it.
  if (impl->Connection == nullptr || xcb->xcb_connection_has_error(impl->Connection) != 0) return nullptr;
  xcb_screen_iterator_t roots = xcb->xcb_setup_roots_iterator(xcb->xcb_get_setup(impl->Connection));
  // Steps through the roots `screen` times; for ":0.1" on a server with one screen the loop stops
  // at rem 0 and Open returns null.
  for (int i = 0; i < screen && roots.rem > 0; ++i) xcb->xcb_screen_next(&roots);
  if (roots.rem <= 0) return nullptr;
  impl->Root = roots.data;
  return std::unique_ptr<TX11Display>(new TX11Display(std::move(impl)));
}

TScreenFacts TX11Display::Screen() {
  const TXcb& x = FImpl->X;
  const xcb_screen_t& root = *FImpl->Root;
  TScreenFacts facts;
  facts.Width = root.width_in_pixels;
  facts.Height = root.height_in_pixels;
  // The depth is the fallback when no pixmap format matches; a matching format gives the storage
  // size per pixel, for example depth 24 stored in 32 bits.
  facts.BitsPerPixel = root.root_depth;
  const xcb_setup_t* setup = x.xcb_get_setup(FImpl->Connection);
  const xcb_format_t* formats = x.xcb_setup_pixmap_formats(setup);
  for (int i = 0; i < x.xcb_setup_pixmap_formats_length(setup); ++i) {
    if (formats[i].depth == root.root_depth) facts.BitsPerPixel = formats[i].bits_per_pixel;
  }
  // Skipped when the server reports zero millimetres, leaving DotsPerInch at its default instead
  // of dividing by zero; 1280 px over 339 mm gives 1280 * 25.4 / 339 = 95.9, rounded to 96.
  if (root.width_in_millimeters > 0)
    facts.DotsPerInch = static_cast<int>(std::lround(root.width_in_pixels * 25.4 / root.width_in_millimeters));
  return facts;
}

std::vector<TTopWindow> TX11Display::TopLevelWindows() {
  TImpl& d = *FImpl;
  const xcb_window_t root = d.Root->root;
  // Interned once before the loops because every candidate's title lookup uses it.
  const xcb_atom_t name = d.Atom("_NET_WM_NAME");
  std::vector<xcb_window_t> candidates;
  // The window manager's list of managed clients on the root, in the order the property holds
  // them.
  for (std::uint32_t each : d.Values(root, d.Atom("_NET_CLIENT_LIST"))) candidates.push_back(each);
  if (candidates.empty()) {
    // Without a window manager's list: the root's children, or for frames without a class the
    // client windows inside them.
    for (xcb_window_t child : d.Children(root)) {
      // A root child with WM_CLASS is a client window itself; one without is taken as a frame
      // whose children are searched, one level deep only.
      if (d.Property(child, XCB_ATOM_WM_CLASS)) {
        candidates.push_back(child);
        continue;
      }
      for (xcb_window_t inner : d.Children(child))
        if (d.Property(inner, XCB_ATOM_WM_CLASS)) candidates.push_back(inner);
    }
  }
  std::vector<TTopWindow> windows;
  for (xcb_window_t window : candidates) {
    TTopWindow top;
    top.Id = window;
    // WM_CLASS holds two NUL-terminated strings, instance then class: "editor\0Editor\0" gives
    // InstanceName "editor" and ClassName "Editor"; with no NUL the whole value is the instance
    // and the class stays empty.
    const std::string classes = d.Property(window, XCB_ATOM_WM_CLASS).value_or("");
    const std::size_t end = classes.find('\0');
    top.InstanceName = classes.substr(0, end);
    // c_str() stops at the next NUL, so the trailing terminator is not copied into ClassName.
    if (end != std::string::npos) top.ClassName = std::string(classes.c_str() + end + 1);
    std::optional<std::string> title = d.Property(window, name);
    // WM_NAME is read only when the window has no _NET_WM_NAME at all; an empty _NET_WM_NAME still
    // wins.
    if (!title) title = d.Property(window, XCB_ATOM_WM_NAME);
    top.Title = title.value_or("");
    windows.push_back(std::move(top));
  }
  return windows;
}

bool TX11Display::RequestClose(std::uint64_t window) {
  TImpl& d = *FImpl;
  // Keeps the low 32 bits, the width of an X window id; ids given out by TopLevelWindows fit in
  // it.
  const xcb_window_t target = static_cast<xcb_window_t>(window);
  const xcb_window_t root = d.Root->root;
  const xcb_atom_t closeWindow = d.Atom("_NET_CLOSE_WINDOW");
  // A window manager lists _NET_CLOSE_WINDOW in _NET_SUPPORTED on the root; with no window manager
  // the list is empty and the loop falls through.
  for (std::uint32_t supported : d.Values(root, d.Atom("_NET_SUPPORTED"))) {
    // The message goes to the root with the substructure masks so the window manager, which
    // selects redirect there, receives it; its data words are a timestamp and the source.
    if (supported == closeWindow) {
      // Source 2: a request on the user's behalf.
      return d.SendClientMessage(root, target, closeWindow, XCB_CURRENT_TIME, 2,
                                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    }
  }
  // Fallback: the client must list WM_DELETE_WINDOW in its own WM_PROTOCOLS to accept a close
  // message.
  const xcb_atom_t protocols = d.Atom("WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = d.Atom("WM_DELETE_WINDOW");
  for (std::uint32_t protocol : d.Values(target, protocols)) {
    // Sent to the window with an empty event mask, which delivers it to the client that created
    // the window; the data words are the WM_DELETE_WINDOW atom and a timestamp.
    if (protocol == deleteWindow)
      return d.SendClientMessage(target, target, protocols, deleteWindow, XCB_CURRENT_TIME, XCB_EVENT_MASK_NO_EVENT);
  }
  // Neither route is available, so nothing is sent.
  return false;
}

}  // namespace setup
