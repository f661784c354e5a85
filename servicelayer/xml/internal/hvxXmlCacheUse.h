#pragma once

// The block cache of the XML pools serves calls, so it is in use only while a
// session lives: every session holds it once. When the last one lets go, the
// kept blocks are freed (another thread's at its next use of the pool or its
// end), and blocks given back while nothing holds the cache are freed at once.

namespace hvx::internal {

void HoldXmlBlockCache();
void LetGoXmlBlockCache();

}  // namespace hvx::internal
