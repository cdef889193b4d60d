// The accessibility bus's status on the test's private session bus, as the desktop's bus
// launcher keeps it: whether an assistive technology says it is listening.
#pragma once

// Owns org.a11y.Bus (once) with ScreenReaderEnabled as given, and sets it again on later
// calls, telling whoever follows it; false when the name is not ours.
bool assistance_annoncer(bool lecteur);
