#pragma once

#include <functional>
#include <vector>

#include "Auftrag.h"

namespace umlautix::cli {

// -i over the inputs: converted on `faeden` threads, each file that
// changes saved in two halves (Ersetzung), and the disk paid for once a
// batch instead of once a file. While the threads write the new versions
// of the next files, the batch before is finished:
//   1. every new version of the batch is written beside its file, without
//      a name (the threads, as they convert);
//   2. all of them are put on the disk at once: syncfs of each file system,
//      or fsync where the batch has one file there;
//   3. one after the other, each is checked against another writer and
//      takes its file's place (renameat);
//   4. every folder that changed is put on the disk, once, in the same
//      sync as the next batch's new versions (2), or after the last batch;
// and only then are the batch's reports handed to `melden`, in the order
// of the inputs. Steps 2 to 4 run on a thread of their own, batch after
// batch, while the threads convert the next files. A crash at any point leaves each file old or new, never
// a mixture: before 3 no file has changed and the new versions, which have
// no name, are gone; during 3 each file is old or new, and at most the one
// file being renamed may be left under its hidden name .umlautix-XXXXXX,
// whole and new, which a later walk names. Only after 4 does a file count
// as converted. Files named on the command line, standard input and files
// that are written through their name are saved alone, as before.
void VorOrtUmschreiben(const std::vector<Fund>& funde, const Einstellungen& einstellung, unsigned faeden,
                       const std::function<void(Bericht&)>& melden);

}  // namespace umlautix::cli
