// Whether an assistive technology (a screen reader, a magnifier that follows the focus…) is
// listening, as the accessibility bus tells every program.
#pragma once

// False until the bus has answered, and without one.
bool assistance_active();
// Asks the bus, once; f is then called with data whenever the answer changes, until
// assistance_oublier is given what this returns.
unsigned assistance_suivre(void (*f)(bool active, void *data), void *data);
void assistance_oublier(unsigned suivi);
