#pragma once
// What the soak tests read besides the program's own state: what the
// stand-in did to each request under --fault-mix, this process's resident
// memory and its thread count.

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "integration/service_process.h"
#include "web/http_client_settings.h"

namespace vk::test {

// One request of a data route as GET /stand-in/outcomes lists it.
struct ServedOutcome {
  std::string path;
  std::string key;   // the plate (UTF-8) or the form the request carried
  std::string kind;  // "answered" or the fault's name
};

// Time-outs short enough that the hanging answers do not stretch the soak:
// each ends after two seconds.
HttpClientSettings SoakTimeouts();

// Every outcome so far, in the order the stand-in drew them.
std::vector<ServedOutcome> ServedOutcomes(const ServiceProcess& service);

// How many outcomes of each kind, as "answered 812, drop 97, ..." for the record.
std::string KindCounts(const std::vector<ServedOutcome>& outcomes);

// Resident memory of this process in KiB, after free memory went back to the system.
long ResidentKiB();

// Threads of this process.
int ThreadCount();

// Waits (bounded) until this process has at most count threads; true when it has.
bool WaitForThreadCountAtMost(int count, std::chrono::seconds bound);

}  // namespace vk::test
