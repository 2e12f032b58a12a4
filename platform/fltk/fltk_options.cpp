// FLTK 1.3 reads its options from preference files the first time anything
// asks for one, and in reading them writes those files
// (/etc/fltk/fltk.org/fltk.prefs, ~/.fltk/fltk.org/fltk.prefs); even its
// setter reads first. So the program fills FLTK's own option storage with
// FLTK's defaults and marks it read. The class keeps that storage private;
// these are its exported names in the library.
//
// That reaches into the library's layout, so it is guarded by the version:
// the 1.3 series keeps five one-byte options (1.3.8 and 1.3.11 alike, and one
// ABI for the whole series, which the library's soname holds to). Any other
// FLTK fails to build here instead of writing past the storage; 1.4 has a
// supported switch for this, Fl_Preferences::file_access.
#include "platform/fltk/fltk_options.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>

static_assert(FL_MAJOR_VERSION == 1 && FL_MINOR_VERSION == 3,
              "FLTK's options are kept in memory for FLTK 1.3 only; on another FLTK, "
              "platform/fltk/fltk_options.cpp needs that version's own way");
static_assert(Fl::OPTION_LAST == 5,
              "this FLTK 1.3 keeps another number of options than the five that "
              "platform/fltk/fltk_options.cpp sets");

extern unsigned char fltkOptionsRead __asm__("_ZN2Fl13options_read_E");
extern unsigned char fltkOptions[Fl::OPTION_LAST] __asm__("_ZN2Fl8options_E");

namespace platform::fltk {

void KeepOptionsInMemory() {
    fltkOptions[Fl::OPTION_ARROW_FOCUS] = 0;
    fltkOptions[Fl::OPTION_VISIBLE_FOCUS] = 1;
    fltkOptions[Fl::OPTION_DND_TEXT] = 1;
    fltkOptions[Fl::OPTION_SHOW_TOOLTIPS] = 1;
    fltkOptions[Fl::OPTION_FNFC_USES_GTK] = 1;
    fltkOptionsRead = 1;
}

}  // namespace platform::fltk
