// A stand-in console in its own process: prints every SysEx it receives as a hex line and sends the hex lines it reads.
//
// Usage: kalo_fake_console <port-name-prefix>. It opens the ports "<prefix> in" (receives) and
// "<prefix> out" (sends) on JACK, prints "ready" and then, per received message, "rx <hex>" (the
// whole message, F0 … F7). Each line "tx <hex>" on its standard input is sent as it stands;
// "quit" or the end of input ends it.
//
// With "answer" as second argument it also answers what a total recall asks, at once, as a console
// with a memory of items (loaded by a line "item <code letter> <number> <hex>"): a single-channel
// parameter request with that parameter's value 0, an empty-entry query from the items it holds, a
// bulk request with the item held (an item not held goes empty), an item received in bulk is held
// and its last block acknowledged with "RBulkRcv" 0, a clear drops the item and answers "RLibClr_"
// 0, and a scene store ("LibStr__") is answered with "RLibStr_" 0. A meter request starts a stream
// of meter data for its group every 20 ms, each frame also printed as "meter <kind> <point>
// <first> <level>" once sent (the level rises by 10 a frame, every channel alike); the meter stop
// message ends every stream. Device number 0.
//
// Scripted answers (each acknowledged with a line "loaded"):
//   "value <request hex> <decimal>[,<decimal>...]"  the parameter request given whole (F0 … F7) is
//                                    answered with these values, one per channel the request names;
//   "store-result <decimal>"         a store is acknowledged with that result instead of 0 (each line
//                                    serves one store, in order);
//   "clear-result <decimal>"         the same for a clear;
//   "before-reply <hex>[,<hex>...]"  these messages (each whole, F0 … F7) go out, in order, ahead of
//                                    every later answer to a store or a clear, as a console says other
//                                    things first; a line without messages ends that;
//   "pace <ms>"                      bulk blocks go out one at a time, each followed by a line
//                                    "block <letter> <number> <index>" once sent and then that pause;
//   "alive <ms>"                     the console-alive message F0 43 10 3E 0F 7F F7 goes out every
//                                    <ms> milliseconds (0 stops it), as a console sends it unasked;
//   "silent-after <n>"               only the next <n> received messages are answered, later ones are
//                                    printed but get no answer (a console that stops halfway); a
//                                    negative <n> answers everything again.
// Other lines: "forget" drops every item held (answered "forgotten"); "dump" prints "have <letter>
// <number> <hex>" for every item held, in order, then "dumped".
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Items = std::map<std::pair<char, int>, QByteArray>;

// What the scripted lines set; read and written under the stand-in's one lock.
struct Script
{
    std::map<QByteArray, std::vector<std::int32_t>> values; // whole request → values answered
    std::deque<std::int32_t> storeResults;
    std::deque<std::int32_t> clearResults;
    std::vector<QByteArray> beforeReply; // sent ahead of each store or clear answer
    int paceMs = 0;
    int aliveMs = 0;
    int answersLeft = -1; // received messages still answered; negative: every one
    // Items arriving in bulk: (letter, number) → the data of the blocks taken so far.
    std::map<std::pair<char, int>, QByteArray> incoming;
    // Meter groups being streamed: (kind, point, first, count).
    std::set<std::tuple<int, int, int, int>> meters;
};

// Code letter of a library's 8-character type name; 0 for an unknown one.
char letterOf(const QByteArray &type)
{
    static const std::map<QByteArray, char> letters{
        {"SETUP___", 'S'}, {"INPATCH_", 'R'}, {"OUTPATCH", 'O'}, {"HA______", 'W'}, {"SCENE___", 'M'},
        {"PLUGIN__", 'N'}, {"PRGMCHG_", 'P'}, {"CTRLCHG_", 'C'}, {"EVNTLIST", 'A'}, {"USERDEF_", 'V'},
        {"MIDIRMT_", 'L'}, {"FADMODE_", 'U'}, {"INEQ____", 'Q'}, {"GATE____", 'G'}, {"COMP____", 'Y'},
        {"EFFECT__", 'E'}, {"INCHNNL_", 'H'}, {"GEQ_____", 'F'}, {"OUTEQ___", 'q'}, {"OUTCHNNL", 'h'}};
    const auto it = letters.find(type);
    return it == letters.end() ? 0 : it->second;
}

const char *typeOf(char letter)
{
    static const std::map<char, const char *> types{
        {'S', "SETUP___"}, {'R', "INPATCH_"}, {'O', "OUTPATCH"}, {'W', "HA______"}, {'M', "SCENE___"},
        {'N', "PLUGIN__"}, {'P', "PRGMCHG_"}, {'C', "CTRLCHG_"}, {'A', "EVNTLIST"}, {'V', "USERDEF_"},
        {'L', "MIDIRMT_"}, {'U', "FADMODE_"}, {'Q', "INEQ____"}, {'G', "GATE____"}, {'Y', "COMP____"},
        {'E', "EFFECT__"}, {'H', "INCHNNL_"}, {'F', "GEQ_____"}, {'q', "OUTEQ___"}, {'h', "OUTCHNNL"}};
    const auto it = types.find(letter);
    return it == types.end() ? "UNKNOWN_" : it->second;
}

// A 32-bit value as five 7-bit bytes, high bits first.
QByteArray value5(std::int32_t value)
{
    const auto v = std::uint32_t(value);
    QByteArray out;
    for (int shift : {28, 21, 14, 7, 0})
        out.append(char((v >> shift) & 0x7F));
    return out;
}

QByteArray named(const char *name, const QByteArray &type, const QByteArray &body)
{
    QByteArray m = QByteArray::fromHex("f043103e0f00");
    m.append(name, 8);
    m.append(type.left(8));
    m.append(body);
    m.append(char(0xF7));
    return m;
}

QByteArray number14(int n)
{
    return QByteArray{1, char((n >> 7) & 0x7F)} + QByteArray{1, char(n & 0x7F)};
}

// 8-bit data in groups of seven behind a byte of their top bits.
QByteArray pack(const QByteArray &data)
{
    QByteArray out;
    for (int start = 0; start < data.size(); start += 7) {
        const int n = int(qMin<qsizetype>(7, data.size() - start));
        char lead = 0;
        QByteArray group;
        for (int i = 0; i < n; ++i) {
            const auto b = std::uint8_t(data[start + i]);
            if (b & 0x80)
                lead = char(lead | (0x40 >> i));
            group.append(char(b & 0x7F));
        }
        out.append(lead);
        out.append(group);
    }
    return out;
}

// The inverse of pack.
QByteArray unpack(const QByteArray &packed)
{
    QByteArray out;
    for (int start = 0; start < packed.size(); start += 8) {
        const auto lead = std::uint8_t(packed[start]);
        for (int i = 1; i < 8 && start + i < packed.size(); ++i)
            out.append(char(std::uint8_t(packed[start + i]) | ((lead & (0x80 >> i)) ? 0x80 : 0)));
    }
    return out;
}

// An item as the console sends it: blocks of 3556 bytes, each F0 43 00 3E count 0F letter number
// blocks-1 index-1 data checksum F7.
std::vector<QByteArray> blocks(char letter, int number, const QByteArray &item)
{
    std::vector<QByteArray> out;
    const int count = int(qMax<qsizetype>(1, (item.size() + 3555) / 3556));
    for (int b = 0; b < count; ++b) {
        const QByteArray data = pack(item.mid(b * 3556, 3556));
        const int length = int(data.size()) + 6;
        QByteArray m = QByteArray::fromHex("f043003e");
        m.append(number14(length));
        m.append(char(0x0F));
        m.append(letter);
        m.append(number14(number));
        m.append(char(count - 1));
        m.append(char(b));
        m.append(data);
        int sum = 0;
        for (int i = 6; i < 6 + length; ++i)
            sum += std::uint8_t(m[i]);
        m.append(char(-sum & 0x7F));
        m.append(char(0xF7));
        out.push_back(m);
    }
    return out;
}

// The answer to an empty-entry query from `start` for the items of `letter`: the first entry held
// from `start` on and the last of the run of held entries it begins; found 0 when none is held.
QByteArray usage(const Items &items, char letter, int start)
{
    int end = -1;
    for (const auto &[key, data] : items) {
        if (key.first == letter && key.second % 512 >= start && (end < 0 || key.second % 512 < end))
            end = key.second % 512;
    }
    if (end < 0)
        return QByteArray(7, 0);
    int next = end;
    while (next + 1 < 512 && [&] {
        for (const auto &[key, data] : items)
            if (key.first == letter && key.second % 512 == next + 1)
                return true;
        return false;
    }())
        ++next;
    return QByteArray(1, 1) + QByteArray(2, 0) + number14(end) + number14(next);
}

// The first scripted result, taken; 0 when none is left.
std::int32_t nextResult(std::deque<std::int32_t> &results)
{
    if (results.empty())
        return 0;
    const std::int32_t result = results.front();
    results.pop_front();
    return result;
}

// The answers to one message from the editor (none for most).
std::vector<QByteArray> answer(const QByteArray &m, Items &items, Script &script)
{
    const auto at = [&m](int i) { return i < m.size() ? std::uint8_t(m[i]) : 0; };
    if (m.size() < 9 || at(0) != 0xF0 || at(1) != 0x43 || at(3) != 0x3E)
        return {};
    const int kind = at(2) & 0xF0;
    const QByteArray name = m.mid(6, 8);
    if (kind == 0x30) {
        // A scripted value: the request's address echoed as a change, whatever form its numbers take.
        const auto scripted = script.values.find(m);
        if (scripted != script.values.end()) {
            QByteArray r = m.chopped(1);
            r[2] = char(0x10 | (at(2) & 0x0F));
            for (std::int32_t v : scripted->second)
                r += value5(v);
            return {r + QByteArray(1, char(0xF7))};
        }
    }
    if (kind == 0x30 && at(5) != 0x00 && at(6) != 0 && at(7) != 0 && at(8) != 0 && at(8) < 127 && at(9) == 0xF7) {
        // One channel, every number in its one-byte form: the change echoes the address, value 0.
        QByteArray r = m.left(9);
        r[2] = char(0x10);
        r.append(QByteArray(5, 0));
        r.append(char(0xF7));
        return {r};
    }
    if (kind == 0x30 && at(5) == 0x00 && name == "LibExist" && m.size() >= 25)
        return {named("LibExist", m.mid(14, 8), usage(items, letterOf(m.mid(14, 8)), (at(22) << 7) | at(23)))};
    if (kind == 0x30 && at(5) == 0x21 && m.size() == 12) {
        // Meter request (kind, point, first, 00, count) or stop (kind 7F). An input group (kind 0)
        // holds the channels that exist from its first one: 64 input channels, 56 at points 7 and on.
        if (at(6) == 0x7F) {
            script.meters.clear();
        } else {
            const int inputs = at(7) >= 7 ? 56 : 64;
            const int count = at(6) == 0 ? std::min<int>(at(10), std::max(0, inputs - at(8))) : at(10);
            script.meters.insert({at(6), at(7), at(8), count});
        }
        return {};
    }
    if (kind == 0x20 && at(4) == 0x0F) {
        const char letter = char(at(5));
        const int number = (at(6) << 7) | at(7);
        const auto it = items.find({letter, number});
        return blocks(letter, number, it == items.end() ? QByteArray() : it->second);
    }
    if (kind == 0x10 && at(5) == 0x00 && name == "LibClr__" && m.size() >= 29) {
        items.erase({letterOf(m.mid(14, 8)), (at(22) << 7) | at(23)});
        std::vector<QByteArray> out = script.beforeReply;
        out.push_back(named("RLibClr_", m.mid(14, 8),
                            m.mid(22, 2) + QByteArray(4, 0) + value5(nextResult(script.clearResults))));
        return out;
    }
    if (kind == 0x10 && at(5) == 0x00 && name == "LibStr__" && m.size() >= 25) {
        std::vector<QByteArray> out = script.beforeReply;
        out.push_back(named("RLibStr_", m.mid(14, 8), m.mid(22, 2) + value5(nextResult(script.storeResults))));
        return out;
    }
    if (kind == 0x00 && m.size() > 13) {
        // A block of an item: its data are kept until the last block, which stores the item.
        const std::pair<char, int> key{char(at(7)), (at(8) << 7) | at(9)};
        QByteArray &data = script.incoming[key];
        if (at(11) == 0)
            data.clear();
        data += unpack(m.mid(12, m.size() - 14));
        if (at(10) != at(11))
            return {};
        items[key] = data;
        script.incoming.erase(key);
        return {named("RBulkRcv", typeOf(key.first), m.mid(8, 2) + QByteArray(5, 0))};
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kalo_fake_console <port-name-prefix>\n");
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const bool answering = argc > 2 && std::string(argv[2]) == "answer";
    QMutex printLock; // also serialises the output port and the items
    Items items;
    Script script;
    TMIDIPortList::setJackClientName(prefix + QStringLiteral("-client"));
    TMIDIOutputPort output(TMIDIApi::Jack);
    TMIDIInputPort input(TMIDIApi::Jack);
    input.setHandler([&](const QByteArray &message) {
        QMutexLocker locker(&printLock);
        std::printf("rx %s\n", message.toHex().constData());
        std::fflush(stdout);
        if (!answering || script.answersLeft == 0)
            return;
        if (script.answersLeft > 0)
            --script.answersLeft;
        for (const QByteArray &reply : answer(message, items, script)) {
            output.send(reply);
            if (script.paceMs > 0 && reply.size() > 12 && (std::uint8_t(reply[2]) & 0xF0) == 0x00) {
                output.flush(5000);
                std::printf("block %c %d %d\n", reply[7], (int(reply[8]) << 7) | int(reply[9]), int(reply[11]));
                std::fflush(stdout);
                QThread::msleep(std::uint32_t(script.paceMs));
            }
        }
    });
    // Meter streams: every 20 ms one frame per group requested, until the stop message or the end.
    std::atomic<bool> done{false};
    std::mutex meterWait;
    std::condition_variable meterWake;
    int level = 0;
    std::thread meters([&] {
        std::unique_lock<std::mutex> wait(meterWait);
        auto lastAlive = std::chrono::steady_clock::now();
        while (!meterWake.wait_for(wait, std::chrono::milliseconds(20), [&] { return done.load(); })) {
            QMutexLocker locker(&printLock);
            const auto now = std::chrono::steady_clock::now();
            if (script.aliveMs > 0 && now - lastAlive >= std::chrono::milliseconds(script.aliveMs)) {
                lastAlive = now;
                output.send(QByteArray::fromHex("f043103e0f7ff7"));
            }
            if (script.meters.empty())
                continue;
            level = level >= 4090 ? 10 : level + 10;
            // The frames of one tick leave together (a flush waits for the server's cycle to
            // carry them) and are printed once they left.
            for (const auto &[kind, point, first, count] : script.meters) {
                QByteArray frame = QByteArray::fromHex("f043103e0f21");
                frame.append(char(kind)).append(char(point)).append(char(first));
                for (int i = 0; i < count; ++i)
                    frame.append(char((level >> 7) & 0x7F)).append(char(level & 0x7F));
                frame.append(char(0xF7));
                output.send(frame);
            }
            output.flush(5000);
            for (const auto &[kind, point, first, count] : script.meters)
                std::printf("meter %d %d %d %d\n", kind, point, first, level);
            std::fflush(stdout);
        }
    });
    const auto stopMeters = [&] {
        done = true;
        meterWake.notify_all();
        meters.join();
    };
    if (FAILED(input.openVirtual(prefix + QStringLiteral(" in")))
        || FAILED(output.openVirtual(prefix + QStringLiteral(" out")))) {
        std::fprintf(stderr, "cannot open ports: %s %s\n", qPrintable(input.lastError()),
                     qPrintable(output.lastError()));
        stopMeters();
        return 1;
    }
    {
        QMutexLocker locker(&printLock);
        std::printf("ready\n");
        std::fflush(stdout);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit")
            break;
        if (line.rfind("tx ", 0) == 0) {
            QMutexLocker locker(&printLock);
            output.send(QByteArray::fromHex(QByteArray::fromStdString(line.substr(3))));
            output.flush(5000);
        } else if (line == "forget") {
            QMutexLocker locker(&printLock);
            items.clear();
            std::printf("forgotten\n");
            std::fflush(stdout);
        } else if (line == "dump") {
            QMutexLocker locker(&printLock);
            for (const auto &[key, data] : items)
                std::printf("have %c %d %s\n", key.first, key.second, data.toHex().constData());
            std::printf("dumped\n");
            std::fflush(stdout);
        } else if (line.rfind("value ", 0) == 0 && line.find(' ', 6) != std::string::npos) {
            // value <request hex> <decimal>[,<decimal>...]
            const std::size_t space = line.find(' ', 6);
            std::vector<std::int32_t> values;
            for (const QByteArray &v : QByteArray::fromStdString(line.substr(space + 1)).split(','))
                values.push_back(std::int32_t(v.toLong()));
            QMutexLocker locker(&printLock);
            script.values[QByteArray::fromHex(QByteArray::fromStdString(line.substr(6, space - 6)))] = values;
            std::printf("loaded\n");
            std::fflush(stdout);
        } else if (line.rfind("alive ", 0) == 0) {
            QMutexLocker locker(&printLock);
            script.aliveMs = std::stoi(line.substr(6));
            std::printf("loaded\n");
            std::fflush(stdout);
        } else if (line.rfind("silent-after ", 0) == 0) {
            QMutexLocker locker(&printLock);
            script.answersLeft = std::stoi(line.substr(13));
            std::printf("loaded\n");
            std::fflush(stdout);
        } else if (line.rfind("pace ", 0) == 0) {
            QMutexLocker locker(&printLock);
            script.paceMs = std::stoi(line.substr(5));
            std::printf("loaded\n");
            std::fflush(stdout);
        } else if (line.rfind("store-result ", 0) == 0 || line.rfind("clear-result ", 0) == 0) {
            QMutexLocker locker(&printLock);
            (line[0] == 's' ? script.storeResults : script.clearResults)
                .push_back(std::int32_t(std::stol(line.substr(13))));
            std::printf("loaded\n");
            std::fflush(stdout);
        } else if (line.rfind("before-reply", 0) == 0) {
            QMutexLocker locker(&printLock);
            script.beforeReply.clear();
            for (const QByteArray &hex : QByteArray::fromStdString(line.substr(12)).trimmed().split(','))
                if (!hex.isEmpty())
                    script.beforeReply.push_back(QByteArray::fromHex(hex));
            std::printf("loaded\n");
            std::fflush(stdout);
        } else if (line.rfind("item ", 0) == 0 && line.size() > 8) {
            // item <letter> <number> <hex>
            const std::size_t space = line.find(' ', 7);
            if (space != std::string::npos) {
                QMutexLocker locker(&printLock);
                items[{line[5], std::stoi(line.substr(7, space - 7))}] =
                    QByteArray::fromHex(QByteArray::fromStdString(line.substr(space + 1)));
                std::printf("loaded\n");
                std::fflush(stdout);
            }
        }
    }
    stopMeters();
    return 0;
}
