// What the program says when the X display cannot be had: each reason gets
// the advice that fits it, and not another's.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/fltk/display_refusal.h"

namespace {

using platform::fltk::ClassifyRefusal;
using platform::fltk::DisplayRefusal;

// ClassifyRefusal picks the reason from the server's words and the errno value, and RefusalMessage
// turns that reason and the facts into one line. Each row checks both steps, so a right reason
// with the wrong text fails as well.
TEST(DisplayRefusal, EachReasonGetsItsOwnAdvice) {
    struct Case {
        const char* what;
        const char* words;
        int error;
        DisplayRefusal why;
        const char* advice;     // in the line
        // A phrase from another reason's advice, to catch a message that lumps several hints
        // together.
        const char* notAdvice;  // never in it
    };
    // A row gives either words or an error number, the other being empty or 0, so each has to
    // suffice alone. Words that fit no known reason give Other, and the message then quotes them.
    const Case cases[] = {
        {"no server", "", ECONNREFUSED, DisplayRefusal::NoServer, "set DISPLAY to a running X server", "XAUTHORITY"},
        {"no socket", "", ENOENT, DisplayRefusal::NoServer, "set DISPLAY to a running X server", "ulimit"},
        {"no cookie", "Authorization required, but no authorization protocol specified", 0, DisplayRefusal::Authority,
         "Check that XAUTHORITY (/home/u/.Xauthority) names", "ulimit"},
        {"a wrong cookie", "Invalid MIT-MAGIC-COOKIE-1 key", 0, DisplayRefusal::Authority, "XAUTHORITY", "Close some"},
        {"a full server", "Maximum number of clients reached", 0, DisplayRefusal::ClientLimit,
         "Close some of them", "XAUTHORITY"},
        {"no descriptors", "", EMFILE, DisplayRefusal::NoDescriptors, "ulimit -n", "set DISPLAY"},
        {"no descriptors in the system", "", ENFILE, DisplayRefusal::NoDescriptors, "ulimit -n", "XAUTHORITY"},
        {"another reason", "Server is not accepting connections", 0, DisplayRefusal::Other,
         "(Server is not accepting connections)", "XAUTHORITY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DisplayRefusal why = ClassifyRefusal(c.words, c.error);
        EXPECT_EQ(why, c.why);
        platform::fltk::RefusalFacts facts;
        facts.id = "fire";
        facts.display = ":5";
        facts.serverWords = c.words;
        facts.authority = "/home/u/.Xauthority";
        const std::string line = platform::fltk::RefusalMessage(why, facts);
        EXPECT_NE(line.find(c.advice), std::string::npos) << line;
        EXPECT_EQ(line.find(c.notAdvice), std::string::npos) << line;
        // A search back from position 0 can match only there, so this checks the prefix.
        EXPECT_EQ(line.rfind("fire: ", 0), 0u) << line;
        // The first line break must be the last character, so there is exactly one.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    }
}

TEST(DisplayRefusal, ReadsTheScreenPartOfADisplayName) {
    struct Case {
        const char* name;
        std::optional<long> screen;
        const char* withoutScreen;
    };
    // No screen part gives nullopt, while an unusable one gives -1, be it empty, negative, not a
    // number or too large. The dot in host.example stands before the colon and starts no screen.
    // WithoutScreen cuts off even an unusable part: ":0.x" becomes ":0".
    const Case cases[] = {
        {":0", std::nullopt, ":0"},          {":0.1", 1, ":0"},        {":0.-1", -1, ":0"},
        {":0.", -1, ":0"},                   {":0.x", -1, ":0"},       {"host.example:3.2", 2, "host.example:3"},
        {"host.example:3", std::nullopt, "host.example:3"},           {":0.99999999999", -1, ":0"},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::fltk::ScreenOfDisplayName(c.name), c.screen);
        EXPECT_EQ(platform::fltk::WithoutScreen(c.name), c.withoutScreen);
    }
}

TEST(DisplayRefusal, AMissingScreenNamesTheOnesThereAre) {
    platform::fltk::RefusalFacts facts;
    facts.id = "fire";
    facts.display = ":5.-1";
    facts.screen = "-1";
    // Two screens counted from 0 are 0 and 1, so -1 is neither.
    facts.screens = 2;
    EXPECT_EQ(platform::fltk::RefusalMessage(DisplayRefusal::NoSuchScreen, facts),
              "fire: the X display \":5.-1\" has no screen -1 (it has 2 screens, from 0). Set DISPLAY without a "
              "screen, or with one of those.\n");
}

}  // namespace
