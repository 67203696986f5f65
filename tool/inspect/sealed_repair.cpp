#include "tool/inspect/sealed_repair.h"

#include <algorithm>
#include <cstring>

#include "tool/inspect/problem_list.h"
#include "tool/text/number_text.h"

namespace {

constexpr std::uint32_t kNoFrame = 0;

std::string Record(std::size_t k)
{
    return RecordsAt(static_cast<std::int64_t>(k), 1) + " of " + kIndexFile;
}

void Append(std::vector<unsigned char>& index, std::uint32_t ordinal, std::uint32_t length,
            std::int64_t offset)
{
    unsigned char record[kSealedIndexRecordBytes];
    MakeSealedIndexRecord(ordinal, length, static_cast<std::int32_t>(offset), record);
    index.insert(index.end(), record, record + sizeof record);
}

}  // namespace

SealedRepairPlan PlanSealedRepair(const LoadedSealedDiary& diary)
{
    SealedRepairPlan plan;
    ProblemList said;
    const std::size_t old = diary.records.size();
    std::vector<const SealedFrame*> own(old, nullptr);
    std::size_t slots = 0;
    for (std::size_t k = 0; k < old; ++k) {
        own[k] = diary.OwnFrame(k);
        if (own[k])
            slots = k + 1;
    }
    // For a number no record reaches, the last frame that carries it: a save
    // cut off before its record is saved again further on under its number.
    std::vector<const SealedFrame*> found;
    std::vector<const SealedFrame*> before;  // the one carrying it before the last
    for (const SealedFrame& frame : diary.frames) {
        // A number the frame cannot have at its place is damage, not a place.
        if (!frame.NumberFitsItsPlace() || frame.offset > INT32_MAX)
            continue;
        if (frame.ordinal < old && own[frame.ordinal])
            continue;
        if (found.size() <= frame.ordinal) {
            found.resize(frame.ordinal + 1, nullptr);
            before.resize(frame.ordinal + 1, nullptr);
        }
        before[frame.ordinal] = found[frame.ordinal];
        found[frame.ordinal] = &frame;
        slots = std::max<std::size_t>(slots, frame.ordinal + 1);
    }
    // Two frames carrying k, the second right before one carrying k + 2, and
    // none carrying k + 1: the second is most likely k + 1's with its number
    // damaged, not a save of k made again. It keeps k + 1's place (it does not
    // open there either), and k takes the first.
    std::vector<bool> renumbered;
    const SealedFrame* const end = diary.frames.data() + diary.frames.size();
    for (std::size_t k = 0; k < found.size(); ++k) {
        const SealedFrame* last = found[k];
        const SealedFrame* after = last ? last + 1 : nullptr;
        const bool nextFree =
            (k + 1 >= found.size() || !found[k + 1]) && !(k + 1 < old && own[k + 1]);
        // `found` can grow past `before` as a renumbered frame takes k + 1's place.
        if (!last || k >= before.size() || !before[k] || !nextFree || after == end ||
            after->offset != last->offset + last->length || after->ordinal != k + 2)
            continue;
        found[k] = before[k];
        if (found.size() <= k + 1)
            found.resize(k + 2, nullptr);
        found[k + 1] = last;
        renumbered.resize(k + 2, false);
        renumbered[k + 1] = true;
        slots = std::max<std::size_t>(slots, k + 2);
    }
    found.resize(std::max(found.size(), slots), nullptr);
    renumbered.resize(found.size(), false);

    plan.index.reserve(slots * kSealedIndexRecordBytes);
    std::int64_t changed = 0;  // records made, replaced or dropped
    for (std::size_t k = 0; k < slots; ++k) {
        const bool hadRecord = k < old;
        if (hadRecord && own[k]) {
            ++plan.kept;
            Append(plan.index, static_cast<std::uint32_t>(k), own[k]->length, own[k]->offset);
            continue;
        }
        if (const SealedFrame* frame = found[k]) {
            ++plan.broughtBack;
            ++changed;
            Append(plan.index, static_cast<std::uint32_t>(k), frame->length, frame->offset);
            said.Add("records made for frames", [&] {
                return std::string(hadRecord ? "Replacing " : "Making ") + Record(k) +
                       ": it points at the frame at byte " + WithThousands(frame->offset) + " of " +
                       kDataFile +
                       (renumbered[k] ? ", whose number is damaged (the entry's place is kept)"
                                      : ", which carries its number");
            });
            continue;
        }
        const SealedIndexFields* record = hadRecord ? &diary.records[k] : nullptr;
        if (record && record->valid && record->ordinal == k && record->offset >= 0) {
            ++plan.kept;
            Append(plan.index, record->ordinal, record->frameLength, record->offset);
            said.Add("records kept at a damaged frame", [&] {
                return "Keeping " + Record(k) + ", whose frame at byte " +
                       WithThousands(record->offset) +
                       " is damaged: the entries after it keep their numbers";
            });
            continue;
        }
        // No frame of it is left: the place is kept, and reads as a damaged entry.
        ++changed;
        Append(plan.index, static_cast<std::uint32_t>(k), kNoFrame, kSealedDataHeaderBytes);
        said.Add("records kept as places", [&] {
            return std::string(hadRecord ? "Replacing " : "Making ") + Record(k) +
                   " as a damaged entry's place: no frame of it was found, and the entries "
                   "after it keep their numbers";
        });
    }
    changed += static_cast<std::int64_t>(old - std::min(old, slots));
    for (std::size_t k = slots; k < old; ++k)
        said.Add("records dropped",
                 [&] { return "Dropping " + Record(k) + ": it points at no frame of its own"; });
    if (const std::int64_t beyond = diary.BeyondFrames()) {
        changed += beyond;
        said.Add("records dropped", [&] {
            return "Dropping " + RecordsAt(static_cast<std::int64_t>(old), beyond) + " of " +
                   kIndexFile + ": more records than the data file holds frames for";
        });
    }
    if (const std::int64_t unread = diary.RecordCount() - diary.readRecords)
        said.Add("records dropped", [&] {
            return "Dropping " + RecordsAt(diary.readRecords, unread) + " of " + kIndexFile +
                   " at its end: the program does not read them (they begin with a zero byte, "
                   "as a save cut short leaves them)";
        });
    plan.lines = said.Lines();
    // Records kept at a damaged frame are said, but change nothing.
    plan.sound = !diary.indexMissing && diary.TornBytes() == 0 && slots == old &&
                 diary.RecordCount() == diary.readRecords && changed == 0;
    return plan;
}
