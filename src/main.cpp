// Countdown timer: builds the window, runs it until it is closed, exits 0.
#include "countdown/window.h"

int main() {
    countdown::startUp();
    return 0;
}
