#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "tests/contract/contract.h"

namespace contract {
namespace {

using platform::Handle;
using platform::Rect;

constexpr Handle kUnknown = 100000;  // no backend makes this many handles here

bool Same(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
std::string Show(Rect r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Records a finding and carries on, so one case can report several. It needs a variable called
// findings in scope. The text is evaluated only on failure, so a call inside it asks the backend a
// second time. The do/while makes the macro one statement, which the loops without braces rely on.
#define EXPECT(condition, what)                   \
    do {                                          \
        if (!(condition)) findings.push_back(what); \
    } while (0)

// Compares each pair once, ten pairs for the five handles. Windows, controls and pictures have to
// share one range of numbers, or the wrong-kind checks in WrongHandles could hit a real object of
// the expected kind.
void Handles(Scene& s, Findings& findings) {
    const Handle all[] = {s.window, s.button, s.label, s.picture, s.probe};
    for (size_t i = 0; i < std::size(all); ++i) {
        EXPECT(all[i] != 0, "a create gave 0");
        for (size_t j = 0; j < i; ++j) EXPECT(all[i] != all[j], "two creates gave one handle");
    }
}

// 0, a handle never made, and a handle of another kind: ignored, or answered
// with 0 or nothing, by every call.
void WrongHandles(Scene& s, Findings& findings) {
    for (const Handle h : {Handle{0}, kUnknown}) {
        platform::Show(h);
        platform::Hide(h);
        platform::SetCaption(h, "x");
        platform::Place(h, {1, 2, 3, 4});
        platform::ReserveWidth(h, 500);
        platform::RepaintNow(h);
        platform::AwaitRepaints(h);
        EXPECT(platform::GetCaption(h).empty(), "GetCaption of " + std::to_string(h) + " is not empty");
        EXPECT(Same(platform::GetPlace(h), {}), "GetPlace of " + std::to_string(h) + " is not empty");
        EXPECT(platform::PictureImage(h) == 0, "PictureImage of " + std::to_string(h));
        EXPECT(!platform::IsSeen(h), "IsSeen of " + std::to_string(h));
        EXPECT(platform::MeasureText(h, "x") == 0, "MeasureText of " + std::to_string(h));
        fire::BITMAP record{};
        EXPECT(platform::GetObjectA(h, sizeof record, &record) == 0, "GetObjectA of " + std::to_string(h));
        const uint8_t bytes[4] = {};
        EXPECT(platform::SetBitmapBits(h, sizeof bytes, bytes) == 0, "SetBitmapBits of " + std::to_string(h));
        EXPECT(platform::CreateButton(h, "Bad", {0, 0, 10, 10}, "x", [] {}) == 0, "a button in window " + std::to_string(h));
    }
    // Of another kind.
    platform::Show(s.button);
    platform::Hide(s.label);
    platform::Show(s.picture);
    platform::ReserveWidth(s.button, 500);
    platform::RepaintNow(s.button);
    platform::AwaitRepaints(s.label);
    platform::SetCaption(s.picture, "x");
    EXPECT(!platform::IsSeen(s.button), "IsSeen of a button");
    EXPECT(platform::GetCaption(s.picture).empty(), "a picture took a caption");
    for (const Handle h : {s.window, s.button, s.label})
        EXPECT(platform::PictureImage(h) == 0, "PictureImage of a window or control that is no picture");
    fire::BITMAP record{};
    EXPECT(platform::GetObjectA(s.label, sizeof record, &record) == 0, "GetObjectA of a label");
    const uint8_t bytes[4] = {};
    EXPECT(platform::SetBitmapBits(s.button, sizeof bytes, bytes) == 0, "SetBitmapBits of a button");
    EXPECT(platform::MeasureText(s.window, "x") == 0, "MeasureText of a window");
    EXPECT(platform::MeasureText(s.picture, "x") == 0, "MeasureText of a picture");
    EXPECT(platform::MeasureTextHeight(s.window) == 0, "MeasureTextHeight of a window");
    EXPECT(platform::MeasureTextHeight(s.picture) == 0, "MeasureTextHeight of a picture");
    EXPECT(platform::CreateLabel(s.button, "Bad", {0, 0, 10, 10}, "x") == 0, "a label in a button");
    EXPECT(platform::CreatePicture(s.label, "Bad", {0, 0, 10, 10}, 10, 10) == 0, "a picture in a label");
    EXPECT(platform::CreateButton(s.picture, "Bad", {0, 0, 10, 10}, "x", [] {}) == 0, "a button in a picture");
    // What assistive technology is told takes a control and a label only.
    platform::SetDescribedBy(s.window, s.label);
    platform::SetDescribedBy(s.button, s.button);
    platform::SetDescribedBy(s.label, s.label);
    platform::SetDescribedBy(kUnknown, s.label);
    platform::SetDescribedBy(s.button, kUnknown);
    platform::SetLiveStatus(s.button);
    platform::SetLiveStatus(s.window);
    platform::SetLiveStatus(0);
    // A picture's image is a handle of its own, no window or control.
    const Handle image = platform::PictureImage(s.picture);
    EXPECT(image != s.window && image != s.button && image != s.label && image != s.probe, "an image is another's handle");
    const Rect pictureAt = platform::GetPlace(s.picture);
    platform::Place(image, {1, 2, 3, 4});
    platform::SetCaption(image, "x");
    platform::Show(image);
    EXPECT(Same(platform::GetPlace(image), {}), "GetPlace of an image");
    EXPECT(Same(platform::GetPlace(s.picture), pictureAt), "placing an image moved its picture");
    EXPECT(platform::GetCaption(image).empty(), "an image took a caption");
    EXPECT(platform::PictureImage(image) == 0, "an image has an image");
    EXPECT(platform::CreateLabel(image, "Bad", {0, 0, 10, 10}, "x") == 0, "a label in an image");
}

// A caption changes the text it names and nothing else: a window's title
// leaves its controls, a long text leaves the label's place and the window's
// size (the app decides those).
void Captions(Scene& s, Findings& findings) {
    // Both places are taken before any caption changes, as the baseline for the comparisons
    // further down.
    const Rect labelAt = platform::GetPlace(s.label), windowAt = platform::GetPlace(s.window);
    platform::SetCaption(s.window, "Contract renamed");
    EXPECT(platform::GetCaption(s.window) == "Contract renamed", "the window's title reads '" + platform::GetCaption(s.window) + "'");
    // Relies on the scene having made the button with the caption "End" and on no earlier case
    // changing it.
    EXPECT(platform::GetCaption(s.button) == "End", "the button's caption went with the window's title");
    // MeasureText serves as a test of existence here: it answers 0 for a handle that names
    // nothing, so a positive width means the label survived. PictureImage does the same for the
    // picture.
    EXPECT(platform::MeasureText(s.label, "0") > 0, "the label is gone after the window's title changed");
    EXPECT(platform::PictureImage(s.picture) != 0, "the picture is gone after the window's title changed");
    platform::SetCaption(s.window, "Contract");
    const std::string wide = "123456789.00 FPS, wider than the label's place";
    platform::SetCaption(s.label, wide);
    EXPECT(platform::GetCaption(s.label) == wide, "the label reads '" + platform::GetCaption(s.label) + "'");
    EXPECT(Same(platform::GetPlace(s.label), labelAt), "a long text moved the label to " + Show(platform::GetPlace(s.label)));
    EXPECT(Same(platform::GetPlace(s.window), windowAt), "a long text resized the window to " + Show(platform::GetPlace(s.window)));
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it.
    const std::string unicode = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93";  // "Grüße ✓"
    platform::SetCaption(s.label, unicode);
    EXPECT(platform::GetCaption(s.label) == unicode, "UTF-8 does not come back as set");
    // Leaves the label with a short text again for the cases that follow.
    platform::SetCaption(s.label, "0");
}

// Text is measured in the control's font: more text is wider, none is 0.
void Measure(Scene& s, Findings& findings) {
    const int none = platform::MeasureText(s.label, "");
    const int one = platform::MeasureText(s.label, "0");
    const int two = platform::MeasureText(s.label, "00");
    const int rate = platform::MeasureText(s.label, "888888.88 FPS");
    EXPECT(none == 0, "no text measures " + std::to_string(none));
    EXPECT(one > 0, "a digit measures " + std::to_string(one));
    EXPECT(two > one && two <= 2 * one + 2, "two digits measure " + std::to_string(two) + ", one " + std::to_string(one));
    EXPECT(rate > 3 * one, "a long rate measures " + std::to_string(rate));
    EXPECT(platform::MeasureText(s.button, "Start") > 0, "a button's text measures nothing");
    // A line of the controls' text: some height, which the design's 17-pixel
    // row (at 96 DPI) holds at the system's default text size.
    const int line = platform::MeasureTextHeight(s.label);
    EXPECT(line > 0 && platform::MeasureTextHeight(s.button) > 0, "a line of text measures no height");
    EXPECT(line <= (13 * platform::GetDisplayScale().dpi + 48) / 96 + 1,
           "a line of the default text is " + std::to_string(line) + " pixels high");
}

// Controls go where they are told; a window's client area takes its size.
void Places(Scene& s, Findings& findings) {
    const Rect labelAt = platform::GetPlace(s.label);
    // x, y and width all change, so a backend that ignores one of them is caught; the height stays
    // as it was.
    const Rect moved{labelAt.x + 3, labelAt.y + 2, labelAt.width + 7, labelAt.height};
    platform::Place(s.label, moved);
    // Read with no PumpEvents in between: a control's new place must be known as soon as Place
    // returns. The window below is given a pump first, since a window system may settle a resize
    // through events.
    EXPECT(Same(platform::GetPlace(s.label), moved), "the label is at " + Show(platform::GetPlace(s.label)) + ", not " + Show(moved));
    platform::Place(s.label, labelAt);
    const Rect windowAt = platform::GetPlace(s.window);
    platform::Place(s.window, {windowAt.x, windowAt.y, windowAt.width + 24, windowAt.height + 6});
    platform::PumpEvents();
    const Rect grown = platform::GetPlace(s.window);
    // Only the size is compared. Keeping the position is an optional capability, checked in
    // WindowCorner.
    EXPECT(grown.width == windowAt.width + 24 && grown.height == windowAt.height + 6,
           "the client area is " + Show(grown) + " after growing " + Show(windowAt));
    platform::Place(s.window, windowAt);
    platform::PumpEvents();
    EXPECT(platform::GetPlace(s.window).width == windowAt.width, "the client area did not come back to its width");
}

// A window that widens keeps its top left corner on the screen.
void WindowCorner(Scene& s, Findings& findings) {
    const Rect at = platform::GetPlace(s.window);
    // Passes the window's own x and y back with a larger width, so any shift of the corner comes
    // from the backend.
    platform::Place(s.window, {at.x, at.y, at.width + 40, at.height});
    platform::PumpEvents();
    const Rect wide = platform::GetPlace(s.window);
    EXPECT(wide.x == at.x && wide.y == at.y, "the window moved from " + Show(at) + " to " + Show(wide));
    platform::Place(s.window, at);
    platform::PumpEvents();
}

// onActivate when a hidden window appears, not at a Show of a shown one.
void Activation(Scene& s, Findings& findings) {
    // Holds only if the window has been shown exactly once so far, so this case must run before
    // Pumps, which shows it again.
    EXPECT(s.activations == 1, std::to_string(s.activations) + " activations at the first Show");
    platform::Show(s.window);
    EXPECT(s.activations == 1, "a Show of a shown window activated it");
    platform::Hide(s.window);
    platform::Show(s.window);
    // The count is read straight after Show without a pump, so the callback must have run by the
    // time Show returns.
    EXPECT(s.activations == 2, std::to_string(s.activations) + " activations after Hide and Show");
}

// A window is seen once shown (on an unhidden page, not minimised) and not
// once hidden; the answer comes without waiting.
void Sight(Scene& s, Findings& findings) {
    EXPECT(platform::IsSeen(s.window), "the shown window is not seen");
    platform::Hide(s.window);
    EXPECT(!platform::IsSeen(s.window), "the hidden window is seen");
    platform::Show(s.window);
    platform::PumpEvents();
    EXPECT(platform::IsSeen(s.window), "the window shown again is not seen");
}

// PumpEvents returns without waiting for events, from inside a callback too:
// the activation pumps (as the app's loop pumps inside a click).
void Pumps(Scene& s, Findings& findings) {
    const auto start = std::chrono::steady_clock::now();
    platform::PumpEvents();
    // Tells the scene's activation callback to pump events itself. Hide comes first because Show
    // activates only a window that was hidden.
    s.pumpInActivation = true;
    platform::Hide(s.window);
    platform::Show(s.window);
    // Cleared so that a later Show does not pump from its callback as well.
    s.pumpInActivation = false;
    EXPECT(s.pumpedInActivation, "the activation's pump did not run");
    const auto took = std::chrono::steady_clock::now() - start;
    // The limit covers both pumps and the Hide and Show between them; it is wide enough for a slow
    // machine, yet still catches a pump that blocks until an event comes.
    EXPECT(took < std::chrono::seconds(2), "the pumps waited");
}

// The image's record and its rows: bmWidthBytes is the row's pixels padded
// to 2 bytes, and the copies go no further than the image.
void Images(Scene& s, Findings& findings) {
    // Pairs a picture with the image size that the scene is expected to have given it.
    struct Made {
        Handle picture;
        int width, height;
    };
    // The first image sets the depth and the second must match it; 0 means not set yet.
    int depth = 0;
    // The odd width is what tests the padding: at 24 bits, 33 pixels take 99 bytes and the row is
    // padded to 100, while 100 pixels take 300 and need none.
    for (const Made m : {Made{s.picture, 100, 60}, Made{s.probe, 33, 25}}) {
        const std::string which = std::to_string(m.width) + "x" + std::to_string(m.height) + " image: ";
        const platform::ImageHandle image = platform::PictureImage(m.picture);
        fire::BITMAP record{};
        EXPECT(platform::GetObjectA(image, sizeof record, &record) == sizeof record, which + "GetObjectA copied less");
        EXPECT(record.bmWidth == m.width && record.bmHeight == m.height, which + "its size is " + std::to_string(record.bmWidth) + "x" + std::to_string(record.bmHeight));
        EXPECT(record.bmBitsPixel >= 1, which + "no depth");
        if (depth == 0) depth = record.bmBitsPixel;
        EXPECT(record.bmBitsPixel == depth, which + "a depth of its own");
        EXPECT(record.bmWidthBytes == platform::RowBytes(m.width, record.bmBitsPixel),
               which + "rows of " + std::to_string(record.bmWidthBytes) + " bytes, not " + std::to_string(platform::RowBytes(m.width, record.bmBitsPixel)));
        const size_t size = static_cast<size_t>(record.bmWidthBytes) * static_cast<size_t>(record.bmHeight);
        // The buffer is 64 bytes longer than the image, so a copy that trusts the caller's count
        // would return too much. At 33x25 and 24 bits the image has 100 * 25 = 2500 bytes: 2564
        // are offered and 2500 must be reported.
        std::vector<uint8_t> bytes(size + 64, 0x5a);
        EXPECT(platform::SetBitmapBits(image, static_cast<uint32_t>(bytes.size()), bytes.data()) == static_cast<int32_t>(size),
               which + "SetBitmapBits copied other than the image's size");
        EXPECT(platform::SetBitmapBits(image, 10, bytes.data()) == 10, which + "SetBitmapBits of 10 bytes");
        EXPECT(platform::SetBitmapBits(image, 10, nullptr) == 0, which + "SetBitmapBits without bits");
        // A short count gives a partial copy and its length, a negative count gives 0, and a null
        // record gives 0 rather than the size it would need.
        EXPECT(platform::GetObjectA(image, 4, &record) == 4, which + "GetObjectA of 4 bytes");
        EXPECT(platform::GetObjectA(image, -1, &record) == 0, which + "GetObjectA of -1 bytes");
        EXPECT(platform::GetObjectA(image, sizeof record, nullptr) == 0, which + "GetObjectA without a record");
        platform::RepaintNow(m.picture);
        platform::AwaitRepaints(m.picture);
    }
}

// A scale of 1 where the backend has none; a whole picture factor always.
void Scale(Scene&, Findings& findings) {
    const platform::DisplayScale scale = platform::GetDisplayScale();
    EXPECT(scale.dpi > 0 && scale.pictureFactor >= 1, "no scale");
    if (!platform::GetCapabilities().displayScale)
        EXPECT(scale.dpi == 96 && scale.pictureFactor == 1, "a scale of " + std::to_string(scale.dpi) + " dpi");
    EXPECT(scale.pictureFactor == std::max(1, scale.dpi / 96),
           "a picture factor of " + std::to_string(scale.pictureFactor) + " at " + std::to_string(scale.dpi) + " dpi");
}

// The user's decimal separator as the system gives it: some text, on one
// line (the app judges the rest).
void Numbers(Scene&, Findings& findings) {
    const std::string separator = platform::DecimalSeparator();
    EXPECT(!separator.empty(), "no decimal separator");
    EXPECT(separator.find_first_of("\r\n") == std::string::npos, "the separator '" + separator + "' breaks a line");
}

#undef EXPECT

}  // namespace

const std::vector<Case>& Table() {
    static const std::vector<Case> table = {
        {"every create gives a new handle", nullptr, Handles},
        {"0, unknown and wrong-kind handles are ignored", nullptr, WrongHandles},
        {"a caption changes its text and nothing else", nullptr, Captions},
        {"text is measured in the control's font", nullptr, Measure},
        {"controls and client areas take the places given", nullptr, Places},
        {"a window keeps its corner as it widens", &platform::Capabilities::windowPosition, WindowCorner},
        {"onActivate when a hidden window appears", nullptr, Activation},
        {"PumpEvents returns at once, inside a callback too", nullptr, Pumps},
        {"a shown window is seen, a hidden one not", nullptr, Sight},
        {"images: the record, the rows, the copies' bounds", nullptr, Images},
        {"the display's scale", nullptr, Scale},
        {"numbers in the user's format", nullptr, Numbers},
    };
    return table;
}

namespace {

// One case of the table as a GoogleTest test: its findings are its failures,
// and a case the backend's capabilities leave out is skipped, and said to be.
class CaseTest : public ::testing::Test {
public:
    CaseTest(const Case& c, Scene& scene) : case_(c), scene_(scene) {}
    void TestBody() override {
        if (case_.needs && !(platform::GetCapabilities().*case_.needs))
            GTEST_SKIP() << "left out (the backend's capabilities)";
        Findings findings;
        try {
            case_.run(scene_, findings);
        } catch (const std::exception& e) {
            findings.push_back(std::string("threw: ") + e.what());
        } catch (...) {
            findings.push_back("threw");
        }
        for (const std::string& finding : findings) ADD_FAILURE() << finding;
    }

private:
    const Case& case_;
    Scene& scene_;
};

// A case's name as a test's: its words joined, each capitalised.
std::string TestName(const char* name) {
    std::string out;
    bool upper = true;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\'') continue;  // "user's" is one word
        if (std::isalnum(c)) {
            out += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

}  // namespace

int RunTable(Scene& scene) {
    int argc = 1;
    char program[] = "contract";
    char* argv[] = {program, nullptr};
    ::testing::InitGoogleTest(&argc, argv);
    for (const Case& c : Table())
        ::testing::RegisterTest("Contract", TestName(c.name).c_str(), nullptr, c.name, __FILE__, __LINE__,
                                [&c, &scene]() -> ::testing::Test* { return new CaseTest(c, scene); });
    const int status = RUN_ALL_TESTS();
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    // The harnesses read this line on every backend (the page's console too).
    std::printf("contract: %d passed, %d failed, %d skipped\n", run.successful_test_count(), run.failed_test_count(),
                run.skipped_test_count());
    std::fflush(stdout);
    return status == 0 ? 0 : run.failed_test_count() + 1;
}

}  // namespace contract
