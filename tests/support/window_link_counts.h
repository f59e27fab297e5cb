// What this process holds apart from the calls other processes make to its
// windows: every test process of the user lists and queries the windows of
// all the others, so those come and go at any moment.
#pragma once

#include <cstddef>

namespace testsupport {

// The open descriptors of this process apart from the connections accepted
// on its window link's endpoint, each held only while it is answered.
size_t OpenDescriptorsBesidesWindowCalls();

}  // namespace testsupport
