// The meter threshold tables: constant level codes, each rising to full scale (4095) and ending in sentinels.
#include "console/memapi/metertables.h"

#include <iterator>

namespace NS_MeterTables {

namespace {

// Rising, full scale among the entries, nothing but sentinels (8191, 65535) after it, 65535 last.
template <std::size_t N>
constexpr bool wellFormed(const std::uint16_t (&t)[N])
{
    // Checks that values never fall (equal neighbours pass), that 4095 occurs, that only 8191 or
    // 65535 follow it, and that the last value is 65535. A second 4095 fails, because 4095 is no
    // sentinel. For kTable6 the values rise from 0 to 4095, the flag is set there, and the closing
    // 65535 passes both later checks.
    bool fullScale = false;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0 && t[i] < t[i - 1])
            return false;
        if (fullScale && t[i] != 8191 && t[i] != 65535)
            return false;
        if (t[i] == 4095)
            fullScale = true;
    }
    return fullScale && t[N - 1] == 65535;
}

constexpr std::uint16_t kTable1[] = {
    132, 149, 167, 187, 210, 236, 265, 297, 333, 374, 420, 471, 520, 552, 589, 629, 675, 726, 776, 808, 844, 884,
    930, 981, 1031, 1063, 1099, 1140, 1185, 1236, 1286, 1318, 1354, 1395, 1440, 1491, 1542, 1574, 1610, 1650, 1695,
    1746, 1797, 1829, 1865, 1905, 1950, 2001, 2052, 2084, 2120, 2160, 2205, 2255, 2308, 2340, 2375, 2415, 2460,
    2510, 2563, 2595, 2630, 2670, 2715, 2765, 2819, 2850, 2886, 2925, 2970, 3020, 3074, 3105, 3141, 3181, 3225,
    3275, 3329, 3361, 3396, 3436, 3480, 3530, 3585, 3616, 3651, 3691, 3735, 3785, 3840, 3871, 3907, 3946, 3990,
    4040, 4095, 8191, 65535
};
// A wrong count or shape stops the build. The count includes the sentinels, and each count
// asserted here equals the one listed for the same table in kMeterTableCounts of the memory API
// object.
static_assert(std::size(kTable1) == 99 && wellFormed(kTable1));

// Matches kTable1 entry for entry up to 3275 and differs only above it.
constexpr std::uint16_t kTable2[] = {
    132, 149, 167, 187, 210, 236, 265, 297, 333, 374, 420, 471, 520, 552, 589, 629, 675, 726, 776, 808, 844, 884,
    930, 981, 1031, 1063, 1099, 1140, 1185, 1236, 1286, 1318, 1354, 1395, 1440, 1491, 1542, 1574, 1610, 1650, 1695,
    1746, 1797, 1829, 1865, 1905, 1950, 2001, 2052, 2084, 2120, 2160, 2205, 2255, 2308, 2340, 2375, 2415, 2460,
    2510, 2563, 2595, 2630, 2670, 2715, 2765, 2819, 2850, 2886, 2925, 2970, 3020, 3074, 3105, 3141, 3181, 3225,
    3275, 3331, 3371, 3414, 3457, 3500, 3543, 3586, 3627, 3670, 3713, 3756, 3799, 3842, 3883, 3926, 3969, 4012,
    4055, 4095, 8191, 65535
};
static_assert(std::size(kTable2) == 99 && wellFormed(kTable2));

constexpr std::uint16_t kTable6[] = {
    0, 2819, 3225, 3651, 3840, 3946, 4095, 65535
};
static_assert(std::size(kTable6) == 8 && wellFormed(kTable6));

// Ends in two 65535 sentinels and no 8191. wellFormed accepts this, since equal neighbours do not
// count as falling and 65535 may follow full scale.
constexpr std::uint16_t kTable11[] = {
    3331, 3586, 3756, 3799, 3842, 3883, 3926, 3969, 4012, 4055, 4095, 65535, 65535
};
static_assert(std::size(kTable11) == 13 && wellFormed(kTable11));

constexpr std::uint16_t kTable12[] = {
    2052, 2563, 2819, 3074, 3329, 3436, 3585, 3691, 3840, 3946, 4095, 8191, 65535
};
static_assert(std::size(kTable12) == 13 && wellFormed(kTable12));

constexpr std::uint16_t kTable32[] = {
    1031, 1542, 1695, 1865, 2052, 2160, 2308, 2415, 2563, 2670, 2819, 2925, 3074, 3181, 3329, 3396, 3480, 3530,
    3585, 3616, 3651, 3691, 3735, 3785, 3840, 3871, 3907, 3946, 3990, 4040, 4095, 8191, 65535
};
static_assert(std::size(kTable32) == 33 && wellFormed(kTable32));

// Like several tables below, it goes straight from 4095 to the 65535 sentinel without 8191.
constexpr std::uint16_t kTable1100[] = {
    2595, 2765, 2893, 3020, 3119, 3197, 3285, 3361, 3411, 3452, 3484, 3514, 3540, 3574, 3594, 3606, 3623, 3637,
    3651, 3666, 3695, 3725, 3754, 3784, 3817, 3843, 3858, 3871, 3885, 3903, 3918, 3929, 3946, 3958, 3980, 4004,
    4029, 4050, 4072, 4095, 65535
};
static_assert(std::size(kTable1100) == 41 && wellFormed(kTable1100));

constexpr std::uint16_t kTable1101[] = {
    2339, 2510, 2638, 2765, 2864, 2942, 3030, 3105, 3156, 3215, 3285, 3341, 3374, 3419, 3448, 3466, 3489, 3509,
    3529, 3551, 3588, 3609, 3629, 3651, 3674, 3695, 3716, 3735, 3754, 3779, 3800, 3817, 3840, 3849, 3865, 3881,
    3899, 3914, 3929, 3946, 3958, 3976, 3990, 4009, 4024, 4039, 4055, 4072, 4083, 4095, 8191, 65535
};
static_assert(std::size(kTable1101) == 52 && wellFormed(kTable1101));

constexpr std::uint16_t kTable1110[] = {
    1797, 1905, 2052, 2160, 2308, 2415, 2563, 2670, 2818, 2925, 3074, 3180, 3329, 3435, 3585, 3690, 3840, 3946,
    4095, 65535
};
static_assert(std::size(kTable1110) == 20 && wellFormed(kTable1110));

constexpr std::uint16_t kTable1120[] = {
    2715, 2818, 2885, 2970, 3074, 3141, 3225, 3329, 3396, 3480, 3585, 3651, 3735, 3840, 3906, 3990, 4095, 65535
};
static_assert(std::size(kTable1120) == 18 && wellFormed(kTable1120));

constexpr std::uint16_t kTable1121[] = {
    959, 1026, 1070, 1548, 1823, 2045, 2186, 2326, 2423, 2543, 2615, 2687, 2765, 2831, 2878, 2934, 2989, 3041,
    3086, 3119, 3189, 3274, 3341, 3388, 3436, 3466, 3489, 3514, 3540, 3568, 3588, 3603, 3616, 3627, 3640, 3655,
    3666, 3678, 3691, 3708, 3721, 3739, 3764, 3790, 3817, 3843, 3861, 3881, 3910, 3954, 3971, 3990, 4009, 4024,
    4045, 4061, 4077, 4095, 8191, 65535
};
static_assert(std::size(kTable1121) == 60 && wellFormed(kTable1121));

constexpr std::uint16_t kTable1130[] = {
    2818, 2925, 3074, 3180, 3329, 3435, 3585, 3690, 3840, 3946, 4095, 65535
};
static_assert(std::size(kTable1130) == 12 && wellFormed(kTable1130));

constexpr std::uint16_t kTable1140[] = {
    2001, 2052, 2084, 2120, 2160, 2205, 2255, 2308, 2340, 2375, 2415, 2460, 2510, 2563, 2595, 2630, 2670, 2715,
    2765, 2819, 2850, 2886, 2925, 2970, 3020, 3074, 3105, 3141, 3181, 3225, 3275, 3329, 3361, 3396, 3436, 3480,
    3530, 3585, 3616, 3651, 3691, 3735, 3785, 3840, 3871, 3907, 3946, 3990, 4040, 4095, 65535
};
static_assert(std::size(kTable1140) == 51 && wellFormed(kTable1140));

// Rows are not sorted by id, and find scans them all. A new table needs a row here and a raised
// kTableCount, or the assertion below fails.
constexpr Table kTables[] = {
    {1, int(std::size(kTable1)), kTable1},
    {2, int(std::size(kTable2)), kTable2},
    {6, int(std::size(kTable6)), kTable6},
    {11, int(std::size(kTable11)), kTable11},
    {12, int(std::size(kTable12)), kTable12},
    {32, int(std::size(kTable32)), kTable32},
    {1100, int(std::size(kTable1100)), kTable1100},
    {1101, int(std::size(kTable1101)), kTable1101},
    {1110, int(std::size(kTable1110)), kTable1110},
    {1120, int(std::size(kTable1120)), kTable1120},
    {1121, int(std::size(kTable1121)), kTable1121},
    {1130, int(std::size(kTable1130)), kTable1130},
    {1140, int(std::size(kTable1140)), kTable1140},
};
// Keeps the header's kTableCount equal to the number of rows, so callers that walk tables() for
// kTableCount rows stay inside the array.
static_assert(std::size(kTables) == kTableCount);

} // namespace

// Points into the constant array, which lasts for the whole run; the rows come in the order listed
// above.
const Table *tables()
{
    return kTables;
}

// Scans all 13 rows, and the first row with the id wins. An id without a table, such as 3, gives
// null. The reported count includes the sentinels: find(6)->count is 8.
const Table *find(int id)
{
    for (const Table &t : kTables) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

} // namespace NS_MeterTables
