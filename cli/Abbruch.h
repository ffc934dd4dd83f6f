#pragma once

namespace umlautix::cli {

// SIGINT, SIGTERM, SIGHUP and SIGPIPE end the program as they would, after
// the temporary files of the saves under way are removed; a file being
// written through its name is finished first. A signal that the caller
// ignores (nohup) stays ignored.
void AufraeumenBeiSignalen();

}  // namespace umlautix::cli
