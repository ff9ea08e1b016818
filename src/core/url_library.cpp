// The one translation unit that compiles Boost.URL's implementation.
//
// Boost 1.81's url_base.ipp includes <iostream> without using it. In libstdc++ that header defines
// a static std::ios_base::Init, which links the whole stream and locale machinery (about 0.75 MB)
// into the executable. The implementation needs only the stream classes, so it gets those, and
// <iostream> is marked as already included.
#include <istream>
#include <ostream>
#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM)
#define _GLIBCXX_IOSTREAM 1
#endif

#include <boost/url/src.hpp>
