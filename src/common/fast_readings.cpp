/*
 * Sets the switches' starting values during static initialization, so another static initializer
 * could still see wide_skip false.
 */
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

bool fast_readings::plain_scene_lines = true;
bool fast_readings::wide_skip = processor_has_avx2();
bool fast_readings::records_in_place = true;
