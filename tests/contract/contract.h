// The contract of platform/toolkit.h as one table of cases, the same source
// for every backend: each backend's host program (contract_main.cpp) runs it
// on its display and prints one line a case and a closing count.
#pragma once
#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace contract {

// What the cases share: the program's one window with one control of each
// kind, made once (nothing is destroyed before the program ends).
struct Scene {
    platform::Handle window = 0, button = 0, label = 0, picture = 0, probe = 0;
    int activations = 0;
    bool pumpInActivation = false;    // the activation runs a nested pump
    bool pumpedInActivation = false;  // and it did
};

// One case's findings: empty when it holds.
using Findings = std::vector<std::string>;

struct Case {
    const char* name;
    // The capability it needs; the case is left out, and said to be, where
    // the backend does not have it.
    bool platform::Capabilities::*needs;
    void (*run)(Scene&, Findings&);
};

const std::vector<Case>& Table();

// Runs every case on the linked backend as a GoogleTest test, on a scene of
// contract_main.cpp's, shown once; GoogleTest reports each, then a line
// "contract: N passed, N failed, N skipped" (the skipped being the cases the
// backend's capabilities leave out). Returns 0 when every case held.
int RunTable(Scene& scene);

}  // namespace contract
