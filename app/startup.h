// The start-up window: finds the display's colour depth with a probe picture and
// opens the fire window made for it, or refuses a display with too few colours.
#pragma once
#include <memory>

#include "app/fire_window.h"
#include "platform/toolkit.h"

namespace app {

inline constexpr const char* kDepthMessage = "This program must run at a minimum of 16-bit color (65535)";
inline constexpr const char* kDepthTitle = "Invalid Colormode";

class frmFire_Startup {
public:
    frmFire_Startup();
    void Form_Load();

    // The fire window, once opened; tests look at it.
    FireWindowBase* FireWindowOpened() const { return fireWindow_.get(); }

    platform::Handle Window = 0;
    platform::Handle Picture1 = 0;
    fire::BITMAP ProbeBitmap{};

private:
    std::unique_ptr<FireWindowBase> fireWindow_;
};

}  // namespace app
