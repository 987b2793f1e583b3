// The filter object: its interfaces, the file it loads, the texts it reports,
// and its teardown.
#include "filter_fixture.h"

namespace {

TEST_F(FilterTest, Smoke)
{
    ComPtr<IBaseFilter> filter = NewFilter();
    ASSERT_TRUE(filter);
}

} // namespace
