// FLTK's options kept in memory: the program reads and writes no preference
// files.
#pragma once

namespace platform::fltk {

// Fills FLTK's option storage with its defaults and marks it read, so that the
// toolkit never looks for its preference files. Call before anything can ask
// the toolkit for an option (drawing a focus box does).
void KeepOptionsInMemory();

}  // namespace platform::fltk
