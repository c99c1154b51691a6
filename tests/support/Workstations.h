#pragma once

// Another workstation that has a file open, in a process of its own, for the tests of every path that writes over
// a file. A test program that starts one links the object library `workstations`, which brings the child bodies.

#include "TestSupport.h"

#include <QString>
#include <memory>

namespace testsupport {

struct Holder
{
    const char *name; // the test case's name
    const char *body; // the child body that has the file open (suite ChildProcess)
    const char *mode = ""; // body HoldDataFile: open (logged in, idle), write (a change not yet committed) or foreign
                           // (the same from a program that keeps no presence)
    int value = 0; // body HoldDataFile: what its change writes into System.liushuihao; 0 for none
};

// Staff's ways of having a file open: kardu at its login with the file as its data file, and the duplicate checker.
inline constexpr Holder kOpenHolders[] = {
    { "KarduAtItsLogin", "KarduOpensAtItsLogin" },
    { "Dorvane", "DorvaneOpens" },
};

// Starts holder on the file at path and waits until it has the file open.
std::unique_ptr<SecondProcess> holdOpen(const Holder &holder, const QString &path);

} // namespace testsupport
