#pragma once
// Power cuts, simulated the way SQLite tests itself: a VFS shim under the stores records every
// write, truncation and sync of a database and its WAL in one folder; a cut keeps what was
// synced, and of what was not, a random subset surviving in a random order (a drive's write
// cache).
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace ws::test {

// ---- the recording shim

struct Op {
    enum Kind { Write, Truncate, Sync } kind;
    int file;            // 0 the database, 1 its WAL
    int64_t offset = 0;  // Write: where; Truncate: the new size
    std::string bytes;
};

struct Recorder {
    std::mutex m;
    bool on = false;
    std::string dir;  // only files in this folder are recorded
    std::vector<Op> ops;

    size_t Count() {
        std::lock_guard lock(m);
        return ops.size();
    }
};
inline Recorder g_rec;

struct ShimFile {
    sqlite3_file base;
    int which;           // -1: not recorded
    sqlite3_file* real;  // right after this struct, in the same allocation
};

inline sqlite3_vfs* g_real = nullptr;
inline sqlite3_io_methods g_methods;

inline void Record(ShimFile* f, Op op) {
    if (f->which < 0) return;
    std::lock_guard lock(g_rec.m);
    if (!g_rec.on) return;
    op.file = f->which;
    g_rec.ops.push_back(std::move(op));
}

inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

inline int ShimClose(sqlite3_file* f) {
    int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
    return rc;
}
inline int ShimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    return Real(f)->pMethods->xRead(Real(f), p, n, off);
}
inline int ShimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    const int rc = Real(f)->pMethods->xWrite(Real(f), p, n, off);
    if (rc == SQLITE_OK)
        Record(reinterpret_cast<ShimFile*>(f),
               {Op::Write, 0, off, std::string(static_cast<const char*>(p), size_t(n))});
    return rc;
}
inline int ShimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    const int rc = Real(f)->pMethods->xTruncate(Real(f), size);
    if (rc == SQLITE_OK) Record(reinterpret_cast<ShimFile*>(f), {Op::Truncate, 0, size, {}});
    return rc;
}
inline int ShimSync(sqlite3_file* f, int flags) {
    const int rc = Real(f)->pMethods->xSync(Real(f), flags);
    if (rc == SQLITE_OK) Record(reinterpret_cast<ShimFile*>(f), {Op::Sync, 0, 0, {}});
    return rc;
}
inline int ShimFileSize(sqlite3_file* f, sqlite3_int64* s) {
    return Real(f)->pMethods->xFileSize(Real(f), s);
}
inline int ShimLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int ShimUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int ShimCheckReserved(sqlite3_file* f, int* r) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
}
inline int ShimFileControl(sqlite3_file* f, int op, void* a) {
    // No memory mapping: every change goes through xWrite, where it is seen.
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        *static_cast<sqlite3_int64*>(a) = 0;
        return SQLITE_OK;
    }
    return Real(f)->pMethods->xFileControl(Real(f), op, a);
}
inline int ShimSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int ShimDeviceCharacteristics(sqlite3_file* f) {
    // Nothing the store could lean on: no atomic or ordered writes, no power-safe overwrite.
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f)) &
           ~(SQLITE_IOCAP_SEQUENTIAL | SQLITE_IOCAP_POWERSAFE_OVERWRITE | SQLITE_IOCAP_SAFE_APPEND |
             SQLITE_IOCAP_ATOMIC);
}
inline int ShimShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), pg, sz, ext, p);
}
inline int ShimShmLock(sqlite3_file* f, int off, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), off, n, flags);
}
inline void ShimShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int ShimShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
// Memory mapping is off (above), so a fetch hands out no page and writes all go through xWrite.
inline int ShimFetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    return SQLITE_OK;
}
inline int ShimUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

inline int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<ShimFile*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->which = -1;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    // Even on failure SQLite calls xClose when pMethods is set.
    f->base.pMethods = f->real->pMethods ? &g_methods : nullptr;
    if (rc == SQLITE_OK && name) {
        std::lock_guard lock(g_rec.m);
        const std::string n = name;
        if (!g_rec.dir.empty() && n.rfind(g_rec.dir, 0) == 0) {
            if (flags & SQLITE_OPEN_MAIN_DB) f->which = 0;
            if (flags & SQLITE_OPEN_WAL) f->which = 1;
        }
    }
    return rc;
}

inline sqlite3_vfs g_shim;

// Makes the shim the default VFS, so the stores open through it; RemoveShim puts SQLite's own back.
inline void InstallShim() {
    if (g_real) {
        sqlite3_vfs_register(&g_shim, 1);
        return;
    }
    g_real = sqlite3_vfs_find(nullptr);
    g_methods = {3,
                 ShimClose,
                 ShimRead,
                 ShimWrite,
                 ShimTruncate,
                 ShimSync,
                 ShimFileSize,
                 ShimLock,
                 ShimUnlock,
                 ShimCheckReserved,
                 ShimFileControl,
                 ShimSectorSize,
                 ShimDeviceCharacteristics,
                 ShimShmMap,
                 ShimShmLock,
                 ShimShmBarrier,
                 ShimShmUnmap,
                 ShimFetch,
                 ShimUnfetch};
    g_shim = *g_real;
    g_shim.zName = "powercut";
    g_shim.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.xOpen = ShimOpen;
    g_shim.pNext = nullptr;
    sqlite3_vfs_register(&g_shim, 1);
}

inline void RemoveShim() {
    if (g_real) sqlite3_vfs_register(g_real, 1);
}

// ---- what a cut leaves on the disk

inline void Apply(std::string& image, const Op& op) {
    if (op.kind == Op::Truncate) {
        image.resize(size_t(op.offset));
    } else if (op.kind == Op::Write) {
        const size_t end = size_t(op.offset) + op.bytes.size();
        if (image.size() < end) image.resize(end, '\0');
        std::memcpy(image.data() + op.offset, op.bytes.data(), op.bytes.size());
    }
}

// The two files after a cut before op `cut`: each file's ops up to its last sync, in order; of
// the rest, each kept with probability 1/2, in a shuffled order.
inline std::array<std::string, 2> Cut(const std::array<std::string, 2>& base, const std::vector<Op>& ops,
                                      size_t cut, std::mt19937_64& rng) {
    std::array<std::string, 2> out = base;
    for (int file = 0; file < 2; ++file) {
        size_t lastSync = 0;
        bool synced = false;
        for (size_t i = 0; i < cut; ++i)
            if (ops[i].file == file && ops[i].kind == Op::Sync) lastSync = i, synced = true;
        std::vector<const Op*> loose;
        for (size_t i = 0; i < cut; ++i) {
            if (ops[i].file != file || ops[i].kind == Op::Sync) continue;
            if (synced && i < lastSync)
                Apply(out[size_t(file)], ops[i]);
            else
                loose.push_back(&ops[i]);
        }
        std::shuffle(loose.begin(), loose.end(), rng);
        for (const Op* op : loose)
            if (rng() & 1) Apply(out[size_t(file)], *op);
    }
    return out;
}

// The two files after a cut that lost everything not yet synced: the worst a cut now can do.
inline std::array<std::string, 2> SyncedOnly(const std::array<std::string, 2>& base,
                                             const std::vector<Op>& ops) {
    std::array<std::string, 2> out = base;
    for (int file = 0; file < 2; ++file) {
        size_t synced = 0;
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i].file == file && ops[i].kind == Op::Sync) synced = i;
        for (size_t i = 0; i < synced; ++i)
            if (ops[i].file == file) Apply(out[size_t(file)], ops[i]);
    }
    return out;
}

}  // namespace ws::test
