#include "gui/widgets/displayprofile.h"

#include "engine/color/displaytransform.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

iecolor::TICCBytes ReadRootWindowProfile() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return {};  // another platform (Wayland, offscreen): sRGB
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return {};
    const char* name = "_ICC_PROFILE";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return {};
    // The property in 32-bit units; a profile is a few kilobytes, a large one a few megabytes.
    const uint32_t maxLongs = uint32_t(iecolor::kMaxProfileBytes / 4);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 8) return {};
    const int length = xcb_get_property_value_length(reply.get());
    if (length <= 0) return {};
    const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
    iecolor::TICCBytes profile(bytes, bytes + length);
    // A profile that cannot serve as a transform's end is no better than none.
    return iecolor::ProfileProblem(profile).empty() ? profile : iecolor::TICCBytes{};
}

}  // namespace

void ShowInScreenColours(QImage& image, const iecolor::TICCBytes& photo, const iecolor::TICCBytes& display) {
    if (image.isNull() || !iecolor::NeedsDisplayTransform(photo, display)) return;
    iecolor::TDisplayLayout layout;
    if (image.format() == QImage::Format_BGR888)
        layout = iecolor::TDisplayLayout::BGR8;
    else if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        layout = iecolor::TDisplayLayout::BGRA8;  // B, G, R, A in memory on this little-endian machine
    else
        return;
    iecolor::TransformForDisplay(image.bits(), image.width(), image.height(), size_t(image.bytesPerLine()), layout,
                                 photo, display);
}

const iecolor::TICCBytes& DisplayProfile() {
    static const iecolor::TICCBytes profile = ReadRootWindowProfile();
    return profile;
}
