#include "QuilloToDo/Views/Shell/WindowFrame.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

constexpr QSize kMinimum{720, 480};

// 1920x1200 at twice the scale: 960x600 points.
TEST(WindowFrame, TheDefaultSizeShrinksToAScreenSmallerThanItButNotBelowTheMinimum) {
    EXPECT_EQ(WindowFrame::fittedSize({1100, 720}, {960, 600}, kMinimum), QSize(960, 600));
    EXPECT_EQ(WindowFrame::fittedSize({1100, 720}, {1920, 1200}, kMinimum), QSize(1100, 720));
    EXPECT_EQ(WindowFrame::fittedSize({1100, 720}, {640, 400}, kMinimum), kMinimum);
}

TEST(WindowFrame, AKeptFrameIsMovedTheLeastOntoTheScreenAndItsCornerStaysOnIt) {
    const QRect screen(0, 0, 960, 600);
    EXPECT_EQ(WindowFrame::fittedFrame({100, 50, 800, 500}, screen, kMinimum), QRect(100, 50, 800, 500));
    EXPECT_EQ(WindowFrame::fittedFrame({500, 300, 800, 500}, screen, kMinimum), QRect(160, 100, 800, 500));
    EXPECT_EQ(WindowFrame::fittedFrame({-300, -20, 1100, 720}, screen, kMinimum), QRect(0, 0, 960, 600));
    // A second screen to the right, gone since: the frame comes back onto this one.
    EXPECT_EQ(WindowFrame::fittedFrame({2000, 100, 800, 500}, screen, kMinimum), QRect(160, 100, 800, 500));
    // Smaller than the minimum: the window's top-left corner stays on the screen.
    EXPECT_EQ(WindowFrame::fittedFrame({300, 200, 800, 500}, QRect(1920, 0, 640, 400), kMinimum),
              QRect(1920, 0, 720, 480));
}

}  // namespace
}  // namespace quillo
