# The present table from bench.sh's lines "<round> <run> <key> <value>": per
# round the ratio library / raw of each row, then their median and range, and
# the medians of both sides. Targets <= 0 are printed for comparison only.
function sort_values(a, n,    i, j, t) {
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && a[j - 1] > a[j]; --j) {
            t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
        }
}
function median(a, n) {
    sort_values(a, n)
    return a[int((n + 1) / 2)]
}
function row(title, library, raw, key, target, unit, scale,    r, n, ratios, libs, raws, m, lo, hi, met) {
    n = 0
    for (r = 0; r <= last_round; ++r) {
        if (!((r, library, key) in value) || !((r, raw, key) in value))
            continue
        if (value[r, raw, key] <= 0 || value[r, library, key] != value[r, library, key] + 0)
            continue
        ++n
        ratios[n] = value[r, library, key] / value[r, raw, key]
        libs[n] = value[r, library, key]
        raws[n] = value[r, raw, key]
    }
    if (n == 0) {
        printf "| %s | - | - | - | not measured |\n", title
        ++missed
        return
    }
    m = median(ratios, n)
    lo = ratios[1]; hi = ratios[n]
    met = target <= 0 || m <= target
    if (!met)
        ++missed
    printf "| %s | %.3f %s | %.3f %s | %.3f (%.3f-%.3f) | %s |\n", title, median(libs, n) * scale,
        unit, median(raws, n) * scale, unit, m, lo, hi,
        target <= 0 ? "-" : sprintf("%s %.2f", met ? "<=" : "MISSED", target)
}
{
    value[$1, $2, $3] = $4
    if ($1 > last_round)
        last_round = $1
}
END {
    print "| present row (library / raw) | library | raw | ratio, median (min-max) of rounds | target |"
    print "|---|---:|---:|---:|---:|"
    row("1x: DrawPixels+RefreshNow / the floor", "library_1x", "floor_1x", "frame", 1.10, "ms", 1e3)
    row("1x: the same / the floor with an SSSE3 swap", "library_1x", "swap_1x", "frame", 1.05, "ms", 1e3)
    row("2x: the same / the widened-rows floor", "library_2x", "floor_2x", "frame", 1.10, "ms", 1e3)
    row("scaled full screen 640x360 on 1920x1080 / the widened-rows floor", "library_full", "floor_full", "frame", 1.10, "ms", 1e3)
    row("CPU per frame at 60 fps, all threads / the floor", "library_paced", "floor_paced", "cpu", 1.15, "ms", 1e3)
    row("key to screen at 60 fps, median / the floor's", "library_key", "floor_key", "latency", 1.05, "ms", 1e3)
    row("key to screen at 60 fps, mean / the floor's", "library_key", "floor_key", "mean", 0, "ms", 1e3)
    row("wineserver CPU per frame at 60 fps / the floor's", "library_paced", "floor_paced", "server", 0, "ms", 1e3)
    row("wineserver CPU per frame at 1x / the floor's", "library_1x", "floor_1x", "server", 0, "ms", 1e3)
    printf "\n%d present targets missed\n", missed
    n = 0
    for (r = 0; r <= last_round; ++r)
        if ((r, "library_1x", "check") in value) {
            ++n
            checks[n] = value[r, "library_1x", "check"]
            validates[n] = value[r, "library_1x", "validate"]
        }
    if (n > 0)
        printf "asking whether a paint is pending (GetUpdateRect): %.1f us a call; ValidateRect: %.1f us\n",
            median(checks, n) * 1e6, median(validates, n) * 1e6
}
