// A stand-in console in its own process: prints every SysEx it receives as a hex line and sends the hex lines it reads.
//
// Usage: kalo_fake_console <port-name-prefix>. It opens the ports "<prefix> in" (receives) and
// "<prefix> out" (sends) on JACK, prints "ready" and then, per received message, "rx <hex>" (the
// whole message, F0 … F7). Each line "tx <hex>" on its standard input is sent as it stands;
// "quit" or the end of input ends it.
//
// With "answer" as second argument it also answers what a total recall asks, at once: a
// single-channel parameter request with that parameter's value 0, an empty-entry query with
// "none", a bulk request with the item loaded by a line "item <code letter> <number> <hex>" (an
// item not loaded goes empty), a clear with "RLibClr_" 0, and the last block of an item with
// "RBulkRcv" 0, and a scene store ("LibStr__") with "RLibStr_" 0. Device number 0.
//
// Scripted answers (each acknowledged with a line "loaded"):
//   "value <request hex> <decimal>"  the parameter request given whole (F0 … F7) is answered with that value;
//   "store-result <decimal>"         a store is acknowledged with that result instead of 0 (each line
//                                    serves one store, in order);
//   "pace <ms>"                      bulk blocks go out one at a time, each followed by a line
//                                    "block <letter> <number> <index>" once sent and then that pause.
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Items = std::map<std::pair<char, int>, QByteArray>;

// What the scripted lines set; read and written under the stand-in's one lock.
struct Script
{
    std::map<QByteArray, std::int32_t> values; // whole request → value answered
    std::deque<std::int32_t> storeResults;
    int paceMs = 0;
};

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

// The answers to one message from the editor (none for most).
std::vector<QByteArray> answer(const QByteArray &m, const Items &items, Script &script)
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
            return {r + value5(scripted->second) + QByteArray(1, char(0xF7))};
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
        return {named("LibExist", m.mid(14, 8), QByteArray(7, 0))};
    if (kind == 0x20 && at(4) == 0x0F) {
        const char letter = char(at(5));
        const int number = (at(6) << 7) | at(7);
        const auto it = items.find({letter, number});
        return blocks(letter, number, it == items.end() ? QByteArray() : it->second);
    }
    if (kind == 0x10 && at(5) == 0x00 && name == "LibClr__" && m.size() >= 29)
        return {named("RLibClr_", m.mid(14, 8), m.mid(22, 2) + QByteArray(4, 0) + QByteArray(5, 0))};
    if (kind == 0x10 && at(5) == 0x00 && name == "LibStr__" && m.size() >= 25) {
        std::int32_t result = 0;
        if (!script.storeResults.empty()) {
            result = script.storeResults.front();
            script.storeResults.pop_front();
        }
        return {named("RLibStr_", m.mid(14, 8), m.mid(22, 2) + value5(result))};
    }
    if (kind == 0x00 && m.size() > 12 && at(10) == at(11)) {
        static const std::map<char, const char *> types{{'M', "SCENE___"}, {'R', "INPATCH_"}, {'O', "OUTPATCH"}};
        const auto t = types.find(char(at(7)));
        return {named("RBulkRcv", t == types.end() ? "UNKNOWN_" : t->second, m.mid(8, 2) + QByteArray(5, 0))};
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
    TMIDIOutputPort output(TMIDIApi::Jack, prefix + QStringLiteral("-client-out"));
    TMIDIInputPort input(TMIDIApi::Jack, prefix + QStringLiteral("-client-in"));
    input.setHandler([&](const QByteArray &message) {
        QMutexLocker locker(&printLock);
        std::printf("rx %s\n", message.toHex().constData());
        std::fflush(stdout);
        if (!answering)
            return;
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
    if (FAILED(input.openVirtual(prefix + QStringLiteral(" in")))
        || FAILED(output.openVirtual(prefix + QStringLiteral(" out")))) {
        std::fprintf(stderr, "cannot open ports: %s %s\n", qPrintable(input.lastError()),
                     qPrintable(output.lastError()));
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
        } else if (line.rfind("value ", 0) == 0 && line.find(' ', 6) != std::string::npos) {
            // value <request hex> <decimal>
            const std::size_t space = line.find(' ', 6);
            QMutexLocker locker(&printLock);
            script.values[QByteArray::fromHex(QByteArray::fromStdString(line.substr(6, space - 6)))] =
                std::int32_t(std::stol(line.substr(space + 1)));
            std::printf("loaded\n");
            std::fflush(stdout);
        } else if (line.rfind("pace ", 0) == 0) {
            QMutexLocker locker(&printLock);
            script.paceMs = std::stoi(line.substr(5));
            std::printf("loaded\n");
            std::fflush(stdout);
        } else if (line.rfind("store-result ", 0) == 0) {
            QMutexLocker locker(&printLock);
            script.storeResults.push_back(std::int32_t(std::stol(line.substr(13))));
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
    return 0;
}
