#pragma once
// The single-instance marker of one user: a listening socket in the abstract
// socket namespace, named after the marker and the user id. Binding the name
// tests and creates the marker in one atomic step; the kernel gives the name
// back when the process ends in any way. Nothing of the session (its runtime
// folder, its home) enters the name, so the same user in two kinds of session
// meets the same marker.

#include <string>
#include <sys/types.h>

#include "ports/system_port.h"

namespace vk {

// Tests run many copies side by side: a scope set in this environment
// variable is added to the name, so each test has markers of its own.
inline constexpr const char* kInstanceScopeVariable = "VELKARIN_INSTANCE_SCOPE";

// The abstract socket name (without its leading NUL byte) of name for user uid.
std::string InstanceMarkerAddress(const std::string& name, uid_t uid);

// Takes the marker at address for as long as the process lives. A name
// already held by a process of another user is not our marker: Failed, so
// nobody can keep a user's program from starting by squatting the name.
MarkerOutcome AcquireInstanceMarkerAt(const std::string& address);

// Gives the held marker up while the process goes on (an updated program
// takes it over), and takes it back when that came to nothing.
void ReleaseInstanceMarker();
void RetakeInstanceMarker();

}  // namespace vk
