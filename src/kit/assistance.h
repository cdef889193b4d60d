// Whether an assistive technology (a screen reader, a magnifier that follows the focus…) is
// listening, as the accessibility bus tells every program.
#pragma once

// False until the bus has answered, and without one.
bool assistance_active();
// Asks the bus, once; f is then called whenever the answer changes.
void assistance_suivre(void (*f)(bool active));
