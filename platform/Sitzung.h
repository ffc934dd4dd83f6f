#pragma once

class QGuiApplication;

namespace umlautix {

// Takes part in the desktop session (XSMP where the desktop has a session
// manager). When the session ends, the main window's close query runs
// while the session manager lets the program ask the user; the program
// then ends with the session.
//
// A session manager that allows no interaction gets no question and no
// save: nothing is written unasked, not even to the open file. A save in
// the close query that fails cancels the end of the session, so that the
// user can still save the text elsewhere.
//
// Long work (LangeArbeit) that runs when the session ends is stopped at
// once and the program ends without a question. Where the session manager
// would let the program ask and the main window has something to lose,
// the end of the session is refused instead, and the progress dialog says
// why: the document is half way through the work, and the close query can
// only run once the work is over. With nothing to lose (an empty document
// without a file, a file still loading into it) the work stops and the
// program ends with the session.
void SitzungBeitreten(QGuiApplication& app);

// The program's answer when the session manager asks it to save its data:
// whether the session may end. `interaktion` says whether the session
// manager lets the program ask the user.
bool SitzungDarfEnden(bool interaktion);

}  // namespace umlautix
