#pragma once

class QWidget;

namespace platform {

// Brings `window` to the user: shown, no longer minimised, raised and active, from another workspace
// too (the window manager is asked to switch to its workspace first, as a pager does when the person
// picks the window there). A window that Qt counts as shown but that is not on screen, because a
// window manager dropped it while mapping it or withdrew it since, is asked for again: a later map
// request brings it back.
void bringWindowForward(QWidget* window);

}  // namespace platform
