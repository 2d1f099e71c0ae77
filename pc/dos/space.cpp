// Free disk space (function 36h): clusters x sectors per cluster x bytes per
// sector, each a 16-bit field. A drive with a free-space limit reports what
// is left to the byte wherever the fields can say it.
#include <algorithm>

#include "pc/dos/state.h"

namespace pc {

namespace {

constexpr uint64_t k_field_max = 0xFFFF;
// DOS's own limit: 65,535 clusters of 32 KB, which keeps the product in a
// signed 32-bit number for the programs that multiply it out.
constexpr uint64_t k_free_bytes_max = k_field_max * 64 * 512;
constexpr int k_nearby_values = 64;

struct Geometry {
    uint64_t clusters = 0, sectors = 1, bytes = 512;
};

bool factor_preferred(uint64_t n, Geometry& g) {
    for (uint64_t b : {512u, 1024u, 2048u, 4096u, 256u, 128u, 64u, 32u, 16u, 8u, 4u, 2u, 1u}) {
        if (n % b) continue;
        uint64_t m = n / b;
        for (uint64_t s = 1; s <= 128; s *= 2) {
            if (m % s == 0 && m / s <= k_field_max) {
                g = Geometry{m / s, s, b};
                return true;
            }
        }
    }
    return false;
}

bool factor_any(uint64_t n, Geometry& g) {
    for (uint64_t b = 1; b <= k_field_max; ++b) {
        if (n % b) continue;
        uint64_t m = n / b;
        uint64_t s_min = std::max<uint64_t>(1, (m + k_field_max - 1) / k_field_max);
        for (uint64_t s = s_min; s <= k_field_max && s <= m; ++s) {
            if (m % s == 0) {
                g = Geometry{m / s, s, b};
                return true;
            }
        }
    }
    return false;
}

// The three fields for n free bytes; when n cannot be said exactly, the
// nearest amount below it that can (never more than there is).
Geometry geometry_for(uint64_t n) {
    Geometry g;
    n = std::min(n, k_free_bytes_max);
    if (n == 0) return g;
    for (int i = 0; i < k_nearby_values && n > uint64_t(i); ++i) {
        if (factor_preferred(n - uint64_t(i), g) || factor_any(n - uint64_t(i), g)) return g;
    }
    uint64_t s = 1;
    while (n / (512 * s) > k_field_max) s *= 2;
    return Geometry{n / (512 * s), s, 512};
}

}  // namespace

}  // namespace pc

namespace machine {

using namespace pc;

int dos_free_space(Machine& m, int drive, DiskFree& out) {
    Dos::State& s = dos_state(m);
    out = machine::DiskFree{};
    int d = drive == 0 ? s.default_drive : drive - 1;
    if (!drive_mounted(s, d)) return failed(s, machine::k_err_invalid_drive);
    if (int e = check_disk(s, d, false)) return failed(s, e);
    const Drive& dr = s.drives[size_t(d)];
    uint64_t disk_free = 0, disk_total = 0;
    bool have_disk = dr.storage->space(disk_free, disk_total);
    uint64_t free_bytes = 0;
    if (dr.free_left >= 0) free_bytes = uint64_t(dr.free_left);
    else if (have_disk) free_bytes = disk_free;
    Geometry g = geometry_for(free_bytes);
    uint64_t cluster = g.sectors * g.bytes;
    uint64_t total = have_disk ? disk_total / cluster : 0;
    out.avail_clusters = uint16_t(g.clusters);
    out.sectors_per_cluster = uint16_t(g.sectors);
    out.bytes_per_sector = uint16_t(g.bytes);
    out.total_clusters = uint16_t(std::clamp<uint64_t>(total, g.clusters, k_field_max));
    return 1;
}

}  // namespace machine
