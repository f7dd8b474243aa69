#pragma once

#include <QString>

// Moves the calling thread, and the processes it starts from then on, into a private copy of
// the mount table: what a test mounts there reaches no other process, and goes when the test
// process ends, however it ends. Needs root (CAP_SYS_ADMIN); false with the reason in error
// otherwise.
bool enterPrivateMountNamespace(QString &error);
