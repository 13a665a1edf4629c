/*
 * Turns a game's record into compact JSON and back. Writing walks the record through small helpers
 * that share one writer; reading bounds the text's size and depth, parses it, and then takes the
 * members through a Reader that checks types and ranges. The first fault found ends the reading,
 * and its description is what the caller gets. Whether the moves make a possible game is not
 * judged here, just the shape and ranges of the data. The writing and reading helpers mirror each
 * other, so a change to a key or a value's form has to be made in both.
 */
#include "game/model/Record.h"

#include <limits>

#include "engine/Json.h"
#include "engine/Utf8.h"

#ifndef TALLOWBRINE_VERSION
#define TALLOWBRINE_VERSION "0"
#endif

namespace model {

std::string programVersion() { return TALLOWBRINE_VERSION; }

namespace {

// The reader finds an event's kind by searching this list, so a kind left out here could be
// written but not read back.
constexpr EventKind kKinds[] = {EventKind::Deal,    EventKind::Place,      EventKind::Tap,       EventKind::Magic,
                                EventKind::Grenade, EventKind::Background, EventKind::Foreground};
// A record's arrays and objects go no deeper than this.
constexpr int kMaxDepth = 8;

using Writer = engine::JsonWriter;
using Value = rapidjson::Value;

// Gives a list of objects with the slot under "a" and the colour under "c": colour 2 on slot 0
// becomes {"a":0,"c":2}. No sticks give an empty list.
void writeSticks(Writer& w, const board::StickSlots& sticks) {
    w.StartArray();
    for (const board::Stick& stick : sticks.sticks()) {
        w.StartObject();
        w.Key("a");
        w.Int(stick.slot);
        w.Key("c");
        w.Int(stick.color);
        w.EndObject();
    }
    w.EndArray();
}

void writeBoard(Writer& w, const board::Board& board) {
    w.StartArray();
    for (const board::Cell& cell : board.cells) writeSticks(w, cell);
    w.EndArray();
}

void writePieces(Writer& w, const Pieces& pieces) {
    w.StartArray();
    for (const std::optional<board::Piece>& piece : pieces) {
        // A null holds the place of an empty slot, which keeps a later piece at its own index.
        if (piece)
            writeSticks(w, *piece);
        else
            w.Null();
    }
    w.EndArray();
}

void writeEvent(Writer& w, const Event& e) {
    w.StartObject();
    w.Key("f");
    w.Int64(e.frame);
    w.Key("e");
    w.String(eventName(e.kind));
    // Just the fields the kind uses are written. The others are expected to hold their defaults,
    // which is what a read event has in them.
    switch (e.kind) {
        case EventKind::Deal:
        case EventKind::Magic:
            w.Key("slot");
            w.Int(e.slot);
            w.Key("at");
            w.Uint64(e.position);
            w.Key("piece");
            writeSticks(w, e.piece);
            break;
        case EventKind::Place:
            w.Key("slot");
            w.Int(e.slot);
            w.Key("cell");
            w.Int(e.cell);
            w.Key("turn");
            w.Int(e.turn);
            break;
        case EventKind::Tap:
        case EventKind::Grenade:
            w.Key("cell");
            w.Int(e.cell);
            break;
        case EventKind::Background:
        case EventKind::Foreground: break;
    }
    w.EndObject();
}

// --- reading: every step names what it found wrong -------------------------------------------

// A string of valid UTF-8 with no NUL: what the writer writes back unchanged.
bool isText(const Value& v) {
    if (!v.IsString()) return false;
    // Taken with its length, because an escaped NUL is legal in JSON and would end a C string
    // early; the version and the reason are later copied from plain char pointers.
    const std::string_view text(v.GetString(), v.GetStringLength());
    return text.find('\0') == std::string_view::npos && engine::isValidUtf8(text);
}

// Checks the parsed values one at a time. Its methods return false, or null for member, once
// something is wrong, and leave the words in error, so callers can chain them and stop at the
// first failure.
struct Reader {
    std::string error;
    // Where in the record the reader is, for its error; one buffer for every event, since
    // building a fresh description per event was most of the reading's allocations.
    std::string where_;

    bool fail(const std::string& why) {
        // A later failure doesn't replace the first reason. The false result lets a caller report
        // and return in one statement.
        if (error.empty()) error = why;
        return false;
    }

    // The result points into the parsed document and is good only while that lives. On null the
    // error has already been set.
    const Value* member(const Value& object, const char* key, const std::string& where) {
        auto it = object.FindMember(key);
        if (it == object.MemberEnd()) {
            fail(where + ": \"" + key + "\" is missing");
            return nullptr;
        }
        return &it->value;
    }

    bool readInt(const Value& object, const char* key, const std::string& where, int lo, int hi, int& out) {
        const Value* v = member(object, key, where);
        if (!v) return false;
        // IsInt comes first because GetInt may be called only on a value that holds an int. Both
        // bounds are allowed values, and 1.0 is refused since it is parsed as a double.
        if (!v->IsInt() || v->GetInt() < lo || v->GetInt() > hi)
            return fail(where + ": \"" + key + "\" is not a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
        out = v->GetInt();
        return true;
    }

    template <typename Slots>
    bool readSticks(const Value& v, const std::string& where, Slots& out) {
        if (!v.IsArray()) return fail(where + " is not a list of sticks");
        out = Slots{};
        for (const Value& record : v.GetArray()) {
            if (!record.IsObject()) return fail(where + ": a stick is not an object");
            int slot = 0;
            int color = 0;
            if (!readInt(record, "a", where, 0, board::kSlotCount - 1, slot)) return false;
            if (!readInt(record, "c", where, board::kNoColor, board::kMagicColor, color)) return false;
            // The ranges above are checked one number at a time; put also sees the sticks already
            // there, and so catches two sticks on one slot.
            if (!out.put({color, slot})) return fail(where + ": a stick of an unknown colour or on a taken slot");
        }
        return true;
    }

    bool readPiece(const Value& v, const std::string& where, board::Piece& out) {
        if (!readSticks(v, where, out)) return false;
        // An absent piece is written as null, so an empty list is a fault here, as are more than
        // three sticks.
        if (out.empty() || out.count() > 3) return fail(where + " is not a piece");
        // The magic colour is accepted only when the piece as a whole counts as magic, not mixed
        // into an ordinary one.
        for (int color : out.presentColors())
            if (color == board::kMagicColor && !out.isMagic()) return fail(where + " is not a piece");
        return true;
    }

    bool readBoard(const Value& object, const std::string& where, board::Board& out) {
        const Value* v = member(object, "board", where);
        if (!v) return false;
        if (!v->IsArray() || v->Size() != board::kCellCount) return fail(where + ": \"board\" is not nine cells");
        for (int k = 0; k < board::kCellCount; ++k)
            if (!readSticks((*v)[k], where + ": cell " + std::to_string(k), out.cells[k])) return false;
        return true;
    }

    bool readPieces(const Value& object, const std::string& where, Pieces& out) {
        const Value* v = member(object, "pieces", where);
        if (!v) return false;
        if (!v->IsArray() || v->Size() != board::kPieceCount) return fail(where + ": \"pieces\" is not two slots");
        for (int slot = 0; slot < board::kPieceCount; ++slot) {
            const Value& entry = (*v)[slot];
            out[slot].reset();
            if (entry.IsNull()) continue;
            board::Piece piece;
            if (!readPiece(entry, where + ": piece " + std::to_string(slot), piece)) return false;
            out[slot] = piece;
        }
        return true;
    }

    bool readFrame(const Value& object, const std::string& where, int64_t& out) {
        const Value* v = member(object, "f", where);
        if (!v) return false;
        // Order between frames isn't checked here; the replay refuses a frame that goes back.
        if (!v->IsInt64() || v->GetInt64() < 0) return fail(where + ": \"f\" is not a frame");
        out = v->GetInt64();
        return true;
    }

    bool readEvent(const Value& v, size_t index, Event& e) {
        // The label grows as more is known: "event 12", then "event 12 (deal)", then "event 12
        // (deal): the piece". Assigning starts it again and normally keeps the string's memory for
        // the next event.
        std::string& where = where_;
        where.assign("event ");
        where += std::to_string(index);
        if (!v.IsObject()) return fail(where + " is not an object");
        const Value* kind = member(v, "e", where);
        if (!kind) return false;
        bool known = false;
        if (kind->IsString()) {
            const std::string_view name(kind->GetString(), kind->GetStringLength());
            for (EventKind k : kKinds)
                if (name == eventName(k)) {
                    e.kind = k;
                    known = true;
                    break;
                }
        }
        if (!known) return fail(where + ": \"e\" is not a known event");
        where += " (";
        where += eventName(e.kind);
        where += ')';
        if (!readFrame(v, where, e.frame)) return false;
        switch (e.kind) {
            case EventKind::Deal:
            case EventKind::Magic: {
                if (!readInt(v, "slot", where, 0, board::kPieceCount - 1, e.slot)) return false;
                const Value* at = member(v, "at", where);
                if (!at) return false;
                if (!at->IsUint64()) return fail(where + ": \"at\" is not a position");
                e.position = at->GetUint64();
                const Value* piece = member(v, "piece", where);
                if (!piece) return false;
                where += ": the piece";
                return readPiece(*piece, where, e.piece);
            }
            case EventKind::Place:
                return readInt(v, "slot", where, 0, board::kPieceCount - 1, e.slot) &&
                       readInt(v, "cell", where, 0, board::kCellCount - 1, e.cell) &&
                       readInt(v, "turn", where, 0, board::kSlotCount - 1, e.turn);
            case EventKind::Tap:
            case EventKind::Grenade: return readInt(v, "cell", where, 0, board::kCellCount - 1, e.cell);
            case EventKind::Background:
            case EventKind::Foreground: return true;
        }
        return true;
    }
};

}  // namespace

// These words are part of the record's format, used for writing and for recognising events,
// besides in error labels. Changing one makes records that hold the old word unreadable.
const char* eventName(EventKind kind) {
    switch (kind) {
        case EventKind::Deal: return "deal";
        case EventKind::Place: return "place";
        case EventKind::Tap: return "tap";
        case EventKind::Magic: return "magic";
        case EventKind::Grenade: return "grenade";
        case EventKind::Background: return "background";
        case EventKind::Foreground: return "foreground";
    }
    return "?";
}

std::string writeRecord(const Record& record) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("version");
    w.String(record.version);
    w.Key("mode");
    w.String(modeName(record.mode));
    w.Key("seed");
    w.Uint(record.seed);
    if (record.start) {
        w.Key("start");
        w.StartObject();
        w.Key("board");
        writeBoard(w, record.start->board);
        w.Key("pieces");
        writePieces(w, record.start->pieces);
        w.Key("score");
        w.Int(record.start->score);
        w.Key("xp");
        w.Int(record.start->gameXP);
        w.EndObject();
    }
    w.Key("events");
    w.StartArray();
    for (const Event& e : record.events) writeEvent(w, e);
    w.EndArray();
    // A record still without an end can be written, but readRecord requires one and will refuse
    // it.
    if (record.end) {
        w.Key("end");
        w.StartObject();
        w.Key("f");
        w.Int64(record.end->frame);
        w.Key("board");
        writeBoard(w, record.end->board);
        w.Key("pieces");
        writePieces(w, record.end->pieces);
        w.Key("score");
        w.Int(record.end->score);
        w.Key("reason");
        w.String(record.end->reason);
        w.EndObject();
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<Record> readRecord(std::string_view text, std::string* error, const RecordLimits& limits) {
    auto failed = [&](const std::string& why) -> std::optional<Record> {
        if (error) *error = why;
        return std::nullopt;
    };
    rapidjson::Document doc;
    // The limits of readJson, checked here, so the faster recursive parser can be used: the depth
    // is bounded before it runs. The scores service reads many records a second.
    if (text.size() > limits.maxBytes)
        return failed("the record is larger than " + std::to_string(limits.maxBytes) + " bytes (" + std::to_string(text.size()) + ")");
    // The deepest data written has five levels (the record, its start, the board, a cell, a
    // stick), so the bound leaves room.
    if (engine::jsonNestingDepth(text) > kMaxDepth)
        return failed("the record is nested deeper than " + std::to_string(kMaxDepth) + " levels");
    // Parsed in place in a copy: the record's many small strings are then not copied again. The
    // in-place reader stops at a NUL, which no JSON text holds.
    if (text.find('\0') != std::string_view::npos) return failed("the record is not JSON (a NUL byte)");
    // The parser rewrites this copy and the document's strings point into it, so it has to stay
    // alive and unchanged until the last member is read.
    std::string buffer(text);
    doc.ParseInsitu(buffer.data());
    if (doc.HasParseError()) {
        // The failed text is parsed again from the caller's untouched bytes, as the copy may be
        // half rewritten; this costs time only on failure and gives readJson's wording.
        std::string why;
        engine::readJson(text, doc, {limits.maxBytes, kMaxDepth}, &why);
        return failed("the record is " + why);
    }
    if (!doc.IsObject()) return failed("the record is not an object");

    Reader r;
    Record record;
    const Value& root = doc;
    const Value* version = r.member(root, "version", "the record");
    if (version && !isText(*version)) r.fail("the record: \"version\" is not a string");
    if (!r.error.empty()) return failed(r.error);
    record.version = version->GetString();

    const Value* mode = r.member(root, "mode", "the record");
    if (!mode) return failed(r.error);
    // Here 0 stands for no mode, so a value that isn't a string ends in the same refusal as an
    // unknown name.
    record.mode = mode->IsString() ? modeFromName(mode->GetString()) : 0;
    if (!record.mode) return failed("the record: \"mode\" is not endless, moves or timed");

    const Value* seed = r.member(root, "seed", "the record");
    if (!seed) return failed(r.error);
    if (!seed->IsUint()) return failed("the record: \"seed\" is not a 32-bit unsigned number");
    record.seed = seed->GetUint();

    // Looked up with FindMember rather than member, which would report an absent start as a fault.
    if (auto start = root.FindMember("start"); start != root.MemberEnd()) {
        if (!start->value.IsObject()) return failed("the record: \"start\" is not an object");
        StartState s;
        const Value& v = start->value;
        if (!r.readBoard(v, "the start", s.board) || !r.readPieces(v, "the start", s.pieces) ||
            !r.readInt(v, "score", "the start", 0, std::numeric_limits<int>::max(), s.score) ||
            !r.readInt(v, "xp", "the start", 0, std::numeric_limits<int>::max(), s.gameXP))
            return failed(r.error);
        record.start = s;
    }

    const Value* events = r.member(root, "events", "the record");
    if (!events) return failed(r.error);
    if (!events->IsArray()) return failed("the record: \"events\" is not a list");
    if (events->Size() > limits.maxEvents)
        return failed("the record has more than " + std::to_string(limits.maxEvents) + " events");
    // The count has been capped before this, so the size of the list is bounded. Fields a kind
    // lacks keep the defaults they get here.
    record.events.resize(events->Size());
    for (rapidjson::SizeType i = 0; i < events->Size(); ++i)
        if (!r.readEvent((*events)[i], i, record.events[i])) return failed(r.error);

    const Value* end = r.member(root, "end", "the record");
    if (!end) return failed(r.error);
    if (!end->IsObject()) return failed("the record: \"end\" is not an object");
    EndState e;
    if (!r.readFrame(*end, "the end", e.frame) || !r.readBoard(*end, "the end", e.board) ||
        !r.readPieces(*end, "the end", e.pieces) ||
        !r.readInt(*end, "score", "the end", 0, std::numeric_limits<int>::max(), e.score))
        return failed(r.error);
    const Value* reason = r.member(*end, "reason", "the end");
    if (!reason) return failed(r.error);
    // Any valid text passes here; the replay decides whether the reason is one it knows.
    if (!isText(*reason)) return failed("the end: \"reason\" is not a string");
    e.reason = reason->GetString();
    record.end = e;
    return record;
}

Game startingGame(const Record& record) {
    // The experience goes in through fresh, while board, pieces and score are laid over the new
    // game; whatever else a game holds stays as fresh made it.
    Game game = Game::fresh(record.mode, record.start ? record.start->gameXP : 0);
    if (record.start) {
        game.board = record.start->board;
        game.pieces = record.start->pieces;
        game.score = record.start->score;
    }
    return game;
}

}  // namespace model
