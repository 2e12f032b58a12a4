#include "app/startup.h"

namespace app {

frmFire_Startup::frmFire_Startup() {
    // In design units (96 DPI), as the fire windows; see app/layout.h.
    constexpr platform::Rect kClient = {105, 103, 104, 36};
    constexpr platform::Rect kProbe = {0, 0, 33, 25};
    const Layout layout(platform::GetDisplayScale());
    platform::WindowStyle style;
    style.caption = "Check Colormode";
    style.client = layout.Client(kClient);
    style.border = false;
    style.taskbarButton = false;
    Window = platform::CreateTopLevel(style, [] {}, [] { platform::EndProgram(0); });
    // Its image is made in the display's pixel format: the probe of the depth.
    Picture1 = platform::CreatePicture(Window, "Picture1", layout.Picture(kProbe), kProbe.width, kProbe.height);
}

void frmFire_Startup::Form_Load() {
    platform::GetObjectA(platform::PictureImage(Picture1), sizeof ProbeBitmap, &ProbeBitmap);
    const int depth = ProbeBitmap.bmBitsPixel;
    if (depth == 16) fireWindow_ = std::make_unique<frmFire_16>();
    if (depth == 24) fireWindow_ = std::make_unique<frmFire_24>();
    if (depth == 32) fireWindow_ = std::make_unique<frmFire_32>();
    if (!fireWindow_) {
        // Too few colours, or a format no window is made for: either way the
        // program could show nothing, so it says so and ends rather than
        // leaving a process with no usable window.
        platform::MessageBoxInfo(kDepthMessage, kDepthTitle);
        platform::EndProgram(0);
    }
    fireWindow_->Show();
    platform::Hide(Window);
}

}  // namespace app
