#include "registry_store.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/text.h"

namespace platform::registry {
namespace {

using machine_db::Blob;
using machine_db::Query;
using machine_db::Text;

// Names are kept as created; `folded` (upper case) is what lookups,
// uniqueness and the enumeration order use, as in a Windows hive. A new
// row's id lies above every stored one, which gives the values' order;
// unlike key ids, a value id names nothing outside a query, so the id of a
// deleted newest value may come back. Neither table has AUTOINCREMENT, whose
// counter costs a row write per row: a deleted key that was the newest
// leaves a mark row in its place instead (see DeleteTree), so no key id
// comes back. Machines made by earlier builds keep their AUTOINCREMENT
// tables, which order and number alike.
const bool g_schema = (machine_db::AddSchema(R"(
CREATE TABLE IF NOT EXISTS reg_key(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    written INTEGER NOT NULL,
    UNIQUE(parent, folded));
CREATE TABLE IF NOT EXISTS reg_value(
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, folded));
-- Machines written before names were folded to upper case get their folded
-- names recomputed once.
CREATE TABLE IF NOT EXISTS reg_folding(version INTEGER NOT NULL);
UPDATE OR IGNORE reg_key SET folded = fold_name(name)
    WHERE NOT EXISTS (SELECT 1 FROM reg_folding WHERE version >= 2) AND folded <> fold_name(name);
UPDATE OR IGNORE reg_value SET folded = fold_name(name)
    WHERE NOT EXISTS (SELECT 1 FROM reg_folding WHERE version >= 2) AND folded <> fold_name(name);
INSERT INTO reg_folding(version) SELECT 2 WHERE NOT EXISTS (SELECT 1 FROM reg_folding WHERE version >= 2);
)"),
                       true);

// The parent of the row that keeps the id of the newest deleted key taken:
// no key has it, so the row is no key's subkey, and the one such row is
// replaced by the next (its name is empty).
constexpr KeyId kDeletedMark = -2;

std::string folded(std::u16string_view name) {
    return FoldedUtf8(name);
}

// Last-write times in FILETIME units (100 ns since 1601).
std::int64_t now() {
    constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochAsFileTime + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

ValueRow valueRow(const Query& q) {
    return ValueRow{ToUtf16(q.TextAt(0)), static_cast<DWORD>(q.Int(1)), q.BlobAt(2)};
}

// Lookups answered before, for reads while the machine stays unchanged
// (machine_db decides when): queues and drivers read the same keys and
// values many times per call. Kept for the whole process.
auto& keptKeys = *new machine_db::KeptAnswers<KeyId, bool>;
auto& keptSubkeys = *new machine_db::KeptAnswers<std::pair<KeyId, std::string>, KeyId>;
auto& keptValues = *new machine_db::KeptAnswers<std::pair<KeyId, std::string>, std::optional<ValueData>>;

// The keys and values a write batch looked up or made, while its
// transaction lasts (machine_db::BatchMark): installs walk the same paths
// and read the same values between their writes. Kept up to date with the
// batch's own new and deleted keys and written values.
// A batch's look-ups are hashed: it holds thousands and is asked for each name.
struct NameUnderKeyHash {
    std::size_t operator()(const std::pair<KeyId, std::string>& at) const {
        return std::hash<std::string>{}(at.second) ^
               (static_cast<std::size_t>(at.first) * 0x9E3779B97F4A7C15u);
    }
};

struct BatchKeys {
    std::uint64_t mark = 0;
    std::unordered_map<std::pair<KeyId, std::string>, KeyId, NameUnderKeyHash> subkeys;
    std::unordered_map<KeyId, bool> exists;
    // Values read or written.
    std::unordered_map<std::pair<KeyId, std::string>, std::optional<ValueData>, NameUnderKeyHash> values;
    // Keys the batch made: they hold only what the batch put in them since,
    // all of it kept above, so a name not found there is missing.
    std::unordered_set<KeyId> made;
    std::size_t size() const { return subkeys.size() + exists.size() + values.size() + made.size(); }
    void clear() {
        subkeys.clear();
        exists.clear();
        values.clear();
        made.clear();
    }
    bool Made(KeyId key) const { return !made.empty() && made.contains(key); }
};

BatchKeys& batchKeyStore() {
    static auto& keys = *new BatchKeys;
    return keys;
}

BatchKeys* batchKeys() {
    BatchKeys& keys = batchKeyStore();
    std::uint64_t mark = machine_db::BatchMark();
    if (mark == 0)
        return nullptr;
    constexpr std::size_t kMaxKept = 4096;
    if (mark != keys.mark || keys.size() > kMaxKept) {
        keys.clear();
        keys.mark = mark;
    }
    return &keys;
}

// Last-write times a write batch holds back (machine_db::HeldWrites): a key
// that several calls of the batch write to gets its time in one row write,
// when the batch commits. Kept in the order the calls made them, with the
// savepoint of each; the batch's own readers read them over the stored times.
struct HeldTouch {
    KeyId key;
    std::int64_t written;
    std::uint64_t scope;
};
struct HeldTouches {
    std::vector<HeldTouch> log;
    // Each key's time from its last held write.
    std::unordered_map<KeyId, std::int64_t> latest;
};

HeldTouches& heldTouches() {
    static auto& held = *new HeldTouches;
    return held;
}

void writeTime(Connection& c, KeyId key, std::int64_t written) {
    c.Exec("UPDATE reg_key SET written = ?1 WHERE id = ?2", {written, key});
}

void makeHeldTouches(Connection& c) {
    for (const auto& [key, written] : heldTouches().latest)
        writeTime(c, key, written);
}

void forgetHeldTouches(std::uint64_t scope) {
    auto& held = heldTouches();
    if (scope == 0) {
        held.log.clear();
        held.latest.clear();
        // The batch is over: what it looked up goes with it, now rather
        // than at the next batch's first look-up, which would pay for
        // freeing it (and for the heap given back to the system).
        batchKeyStore().clear();
        return;
    }
    // Each key whose held times go falls back to its last one that stays.
    // Runs while a savepoint is rolled back: it takes no memory.
    auto gone = std::find_if(held.log.begin(), held.log.end(),
                             [scope](const HeldTouch& t) { return t.scope >= scope; });
    for (auto it = gone; it != held.log.end(); ++it) {
        if (it->scope < scope)
            continue;
        auto kept = std::find_if(std::make_reverse_iterator(gone), held.log.rend(),
                                 [&](const HeldTouch& t) { return t.key == it->key && t.scope < scope; });
        if (kept == held.log.rend())
            held.latest.erase(it->key);
        else if (auto latest = held.latest.find(it->key); latest != held.latest.end())
            latest->second = kept->written;
    }
    std::erase_if(held.log, [scope](const HeldTouch& t) { return t.scope >= scope; });
}

const bool g_heldTouches = (machine_db::AddHeldWrites({makeHeldTouches, forgetHeldTouches}), true);

// A key's last-write time as the batch sees it: held, else `stored`.
std::int64_t writtenNow(KeyId key, std::int64_t stored) {
    const auto& latest = heldTouches().latest;
    if (latest.empty())
        return stored;
    auto it = latest.find(key);
    return it == latest.end() ? stored : it->second;
}

void touchAt(Connection& c, KeyId key, std::int64_t written) {
    if (key <= kHiveLevel)
        return;
    std::uint64_t scope = machine_db::HeldWriteScope();
    if (scope == 0) {
        writeTime(c, key, written);
        return;
    }
    auto& held = heldTouches();
    held.log.push_back({key, written, scope});
    try {
        held.latest[key] = written;
    } catch (...) {
        held.log.pop_back();
        throw;
    }
}

} // namespace

bool KeyExists(Connection& c, KeyId key) {
    auto* kept = keptKeys.Current();
    if (kept)
        if (auto it = kept->find(key); it != kept->end())
            return it->second;
    auto* batch = batchKeys();
    if (batch)
        if (auto it = batch->exists.find(key); it != batch->exists.end())
            return it->second;
    Query q(c, "SELECT 1 FROM reg_key WHERE id = ?1 AND parent <> ?2", {key, kDeletedMark});
    bool exists = q.Next();
    if (kept)
        kept->emplace(key, exists);
    if (batch)
        batch->exists.emplace(key, exists);
    return exists;
}

namespace {

std::size_t namesOf(const std::string& path) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) + 1;
}

using KeptSubkeys = std::map<std::pair<KeyId, std::string>, KeyId, std::less<>>;

// The subkey of a name already folded (kAbsent when missing), with the kept answers that may answer it.
KeyId findFolded(Connection& c, const std::pair<KeyId, std::string>& key, KeptSubkeys* kept,
                 BatchKeys* batch) {
    if (kept)
        if (auto it = kept->find(key); it != kept->end())
            return it->second;
    if (batch) {
        if (auto it = batch->subkeys.find(key); it != batch->subkeys.end())
            return it->second;
        if (batch->Made(key.first))
            return kAbsent;
    }
    Query q(c, "SELECT id FROM reg_key WHERE parent = ?1 AND folded = ?2", {key.first, Text{key.second}});
    KeyId id = q.Next() ? q.Int(0) : kAbsent;
    if (kept)
        kept->emplace(key, id);
    if (batch)
        batch->subkeys.emplace(key, id);
    return id;
}

} // namespace

PathEnd FindKeyPath(Connection& c, KeyId from, std::string path) {
    if (from == kAbsent)
        return PathEnd{};
    // A whole path found before is kept beside the single names (no name
    // holds a separator), so one look-up answers it. Only paths that exist
    // are kept: a key made below a missing one would not update them.
    std::pair<KeyId, std::string> whole{from, std::move(path)};
    const bool several = whole.second.find('\\') != std::string::npos;
    auto* kept = keptSubkeys.Current();
    auto* batch = batchKeys();
    if (!several) {
        KeyId id = findFolded(c, whole, kept, batch);
        return id == kAbsent ? PathEnd{from, 0, false} : PathEnd{id, 1, true};
    }
    if (kept)
        if (auto it = kept->find(whole); it != kept->end())
            return PathEnd{it->second, namesOf(whole.second), true};
    if (batch)
        if (auto it = batch->subkeys.find(whole); it != batch->subkeys.end())
            return PathEnd{it->second, namesOf(whole.second), true};
    PathEnd end{from, 0, false};
    std::pair<KeyId, std::string> one;
    for (std::size_t start = 0;;) {
        std::size_t sep = whole.second.find('\\', start);
        one.first = end.id;
        one.second.assign(whole.second, start, sep == std::string::npos ? std::string::npos : sep - start);
        KeyId next = findFolded(c, one, kept, batch);
        if (next == kAbsent)
            return end;
        end.id = next;
        ++end.names;
        if (sep == std::string::npos)
            break;
        start = sep + 1;
    }
    end.whole = true;
    if (kept)
        kept->emplace(whole, end.id);
    if (batch)
        batch->subkeys.emplace(std::move(whole), end.id);
    return end;
}

std::int64_t WriteTime() {
    return now();
}

KeyId AddSubkey(Connection& c, KeyId parent, std::u16string_view name, std::int64_t written, bool parentMade,
                bool lastWrite) {
    auto n = ToUtf8(name);
    auto f = folded(name);
    // The parent's time first: a batch holds it, and the new row is then
    // the only write of a call that makes one key.
    if (!parentMade)
        touchAt(c, parent, written);
    if (lastWrite)
        c.WriteAlone();
    c.Exec("INSERT INTO reg_key(parent, name, folded, written) VALUES(?1, ?2, ?3, ?4)",
           {parent, Text{n}, Text{f}, written});
    KeyId id = c.LastInsertId();
    if (auto* batch = batchKeys()) {
        try {
            batch->subkeys.insert_or_assign(std::pair{parent, std::move(f)}, id);
            batch->exists.insert_or_assign(id, true);
            batch->made.insert(id);
        } catch (const std::bad_alloc&) {
            batch->clear(); // forgotten look-ups are read again; the key stays made
        }
    }
    return id;
}

std::vector<SubkeyRow> Subkeys(Connection& c, KeyId parent) {
    std::vector<SubkeyRow> rows;
    Query q(c, "SELECT id, name, written FROM reg_key WHERE parent = ?1 ORDER BY folded", {parent});
    while (q.Next())
        rows.push_back(SubkeyRow{q.Int(0), ToUtf16(q.TextAt(1)), writtenNow(q.Int(0), q.Int(2))});
    return rows;
}

std::optional<SubkeyRow> SubkeyAt(Connection& c, KeyId parent, DWORD index) {
    // The first rows through the enumeration's own statement, stepped to:
    // one statement fewer to prepare where keys are only asked whether
    // they have subkeys. Further on, an offset skips rows more cheaply.
    constexpr DWORD kStepped = 4;
    const bool stepped = index < kStepped;
    Query q = stepped ? Query(c, "SELECT id, name, written FROM reg_key WHERE parent = ?1 ORDER BY folded",
                              {parent})
                      : Query(c,
                              "SELECT id, name, written FROM reg_key WHERE parent = ?1 ORDER BY folded "
                              "LIMIT 1 OFFSET ?2",
                              {parent, std::int64_t{index}});
    for (DWORD skipped = 0; stepped && skipped < index; ++skipped)
        if (!q.Next())
            return std::nullopt;
    if (!q.Next())
        return std::nullopt;
    return SubkeyRow{q.Int(0), ToUtf16(q.TextAt(1)), writtenNow(q.Int(0), q.Int(2))};
}

void DeleteTree(Connection& c, KeyId key, bool keepKey) {
    if (auto* batch = batchKeys())
        batch->clear();
    std::vector<KeyId> doomed;
    KeyId parent = kAbsent;
    if (!keepKey) {
        doomed.push_back(key);
        Query q(c, "SELECT parent FROM reg_key WHERE id = ?1", {key});
        if (q.Next())
            parent = q.Int(0);
    }
    // Breadth first from the key: every descendant lands in the list.
    std::vector<KeyId> frontier{key};
    while (!frontier.empty()) {
        KeyId k = frontier.back();
        frontier.pop_back();
        Query q(c, "SELECT id FROM reg_key WHERE parent = ?1", {k});
        while (q.Next()) {
            doomed.push_back(q.Int(0));
            frontier.push_back(q.Int(0));
        }
    }
    if (keepKey)
        c.Exec("DELETE FROM reg_value WHERE key = ?1", {key});
    for (KeyId k : doomed) {
        c.Exec("DELETE FROM reg_value WHERE key = ?1", {k});
        c.Exec("DELETE FROM reg_key WHERE id = ?1", {k});
    }
    // The newest key gone, its id stays taken: a handle to it must not
    // reach a key made later.
    if (!doomed.empty())
        c.Exec("INSERT OR REPLACE INTO reg_key(id, parent, name, folded, written) "
               "SELECT ?1, ?2, '', '', 0 WHERE ?1 > (SELECT coalesce(max(id), 0) FROM reg_key)",
               {*std::max_element(doomed.begin(), doomed.end()), kDeletedMark});
    Touch(c, keepKey ? key : parent);
}

std::optional<ValueData> FindValue(Connection& c, KeyId key, std::u16string_view name) {
    std::pair<KeyId, std::string> at{key, folded(name)};
    auto* kept = keptValues.Current();
    if (kept)
        if (auto it = kept->find(at); it != kept->end())
            return it->second;
    auto* batch = batchKeys();
    if (batch) {
        if (auto it = batch->values.find(at); it != batch->values.end())
            return it->second;
        if (batch->Made(key))
            return std::nullopt;
    }
    // Found by its name: the name is not read back.
    Query q(c, "SELECT type, data FROM reg_value WHERE key = ?1 AND folded = ?2", {key, Text{at.second}});
    std::optional<ValueData> row;
    if (q.Next())
        row = ValueData{static_cast<DWORD>(q.Int(0)), q.BlobAt(1)};
    if (kept)
        kept->emplace(at, row);
    if (batch)
        batch->values.emplace(std::move(at), row);
    return row;
}

std::vector<ValueRow> Values(Connection& c, KeyId key) {
    std::vector<ValueRow> rows;
    Query q(c, "SELECT name, type, data FROM reg_value WHERE key = ?1 ORDER BY id", {key});
    while (q.Next())
        rows.push_back(valueRow(q));
    return rows;
}

std::optional<ValueRow> ValueAt(Connection& c, KeyId key, DWORD index) {
    Query q(c, "SELECT name, type, data FROM reg_value WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
            {key, std::int64_t{index}});
    if (!q.Next())
        return std::nullopt;
    return valueRow(q);
}

void SetValue(Connection& c, KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
    // The key's time first: a batch holds it, and the value's row is then
    // the call's only write, which needs no savepoint.
    Touch(c, key);
    c.WriteAlone();
    StoreValue(c, key, name, type, data);
}

void StoreValue(Connection& c, KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
    auto n = ToUtf8(name);
    auto f = folded(name);
    // An existing value keeps its name's case and its place in the enumeration.
    c.Exec("INSERT INTO reg_value(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
           "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
           {key, Text{n}, Text{f}, std::int64_t{type}, Blob{data}});
    // The batch reads what it wrote without the database.
    if (auto* batch = batchKeys()) {
        std::pair<KeyId, std::string> at{key, std::move(f)};
        try {
            batch->values.insert_or_assign(std::move(at),
                                           ValueData{type, std::vector<BYTE>(data.begin(), data.end())});
        } catch (const std::bad_alloc&) {
            // Read again; a key the batch made must no longer pass for holding only what is kept.
            batch->clear();
        }
    }
}

bool DeleteValue(Connection& c, KeyId key, std::u16string_view name) {
    auto f = folded(name);
    c.Exec("DELETE FROM reg_value WHERE key = ?1 AND folded = ?2", {key, Text{f}});
    if (auto* batch = batchKeys())
        batch->values.erase(std::pair{key, f});
    if (c.Changes() == 0)
        return false;
    Touch(c, key);
    return true;
}

KeyCounts CountKey(Connection& c, KeyId key) {
    KeyCounts counts;
    for (const auto& k : Subkeys(c, key)) {
        ++counts.subkeys;
        counts.maxSubkeyName = std::max(counts.maxSubkeyName, static_cast<DWORD>(k.name.size()));
    }
    for (const auto& v : Values(c, key)) {
        ++counts.values;
        counts.maxValueName = std::max(counts.maxValueName, static_cast<DWORD>(v.name.size()));
        counts.maxValueData = std::max(counts.maxValueData, static_cast<DWORD>(v.data.size()));
    }
    Query q(c, "SELECT written FROM reg_key WHERE id = ?1", {key});
    if (q.Next())
        counts.written = writtenNow(key, q.Int(0));
    return counts;
}

void Touch(Connection& c, KeyId key) {
    touchAt(c, key, now());
}

FILETIME ToFileTime(std::int64_t written) {
    auto t = static_cast<std::uint64_t>(written);
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

} // namespace platform::registry
