#pragma once
// The filter run over the segment list: every ticked segment's candidates
// that pass the patterns go to the end of the plate list.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "filter/segment_expansion.h"
#include "lists/list_model.h"

namespace vk {

// The province character of a region entry such as "广东-粤O": the first
// character (two bytes) after its last "-"; "" without a "-".
std::string ProvincePrefix(std::string_view regionEntry);

// Walks the segment rows present at the start, in order; a row is read when
// the walk reaches it (a row gone by then is passed over). Each accepted
// candidate becomes a plate row: the row number, currentPrefix() (asked anew
// for every candidate, so a region chosen during the run applies from then
// on) + the candidate, and the segment's release date. Rows reach the plate
// list in batches. Returns the number of rows appended.
std::size_t FilterSegmentList(const ListModel& segments, ListModel& plates, const DigitPatterns& patterns,
                              const std::function<std::string()>& currentPrefix);

// Why a filter run over segments gave no plate, from the first of these
// that holds: no segment ticked; the ticked segments give no candidate at all
// (too short, too few digit places); none of their candidates holds an
// "包含" pattern; every one that does holds a "不包含" pattern; every one
// left fits no "号型" shape. Reads the segments as FilterSegmentList does,
// stopping at the first candidate of each relaxed test.
enum class EmptyFilterReason { NoTickedSegment, NoCandidate, NoIncludeMatch, AllExcluded, NoShapeMatch };
EmptyFilterReason WhyNoPlate(const ListModel& segments, const DigitPatterns& patterns);

}  // namespace vk
