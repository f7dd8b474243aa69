#pragma once

#include "PublishedFiles.h"

// The former name of PublishedFiles, still used by the reference service's fuzz target; the
// program's own update folder is the class UpdateFolder (src/update), and this alias makes no
// second class of that name. Goes once the fuzz target says PublishedFiles.
using UpdateFolder = PublishedFiles;
