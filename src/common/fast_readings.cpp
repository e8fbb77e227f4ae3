#include "common/fast_readings.h"

namespace {

bool processor_has_avx2()
{
#if defined(ZANDREL_AVX2_SKIP)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

}  // namespace

fast_reading_switches fast_readings = {.records_in_place = true,
                                       .wide_skip = processor_has_avx2(),
                                       .plain_scene_lines = true};
