// The fire demo: starts at the colour-depth check, which opens the fire window.
#include "app/startup.h"
#include "platform/toolkit.h"

int main() {
    if (!platform::Start()) return 1;
    app::frmFire_Startup startup;
    startup.Form_Load();
    platform::RunEventLoop();
    return 0;
}
