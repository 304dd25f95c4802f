// Nuvra's core: the list, identifiers, the trace log and the singletons.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "nuvra/Nuvra.h"

using namespace Kalidor_nsp;

// The list holds raw pointers and accepts duplicates: d goes in at the front and again at index
// 99. An index past the end appends, so the order becomes 4, 1, 2, 3, 4.
TEST(NuvraList, InsertIndexIterateRemove)
{
    int a = 1, b = 2, c = 3, d = 4;
    kdLinkedList list;
    // Indexing an empty list yields nullptr instead of failing.
    EXPECT_EQ(list[0], nullptr);
    list.push_back(&a);
    list.push_back(&c);
    list.insert(1, &b);   // between a and c
    list.insert(0, &d);   // front
    list.insert(99, &d);  // past the end appends
    ASSERT_EQ(list.size(), 5u);
    std::vector<int> seen;
    // setIterator rewinds, current() returns nullptr once the walk is past the last node, and
    // incIterator advances.
    for (list.setIterator(); list.current(); list.incIterator())
        seen.push_back(*static_cast<int*>(list.current()));
    EXPECT_EQ(seen, (std::vector<int>{4, 1, 2, 3, 4}));
    // Indexing backwards after forwards (the cached position must not be reused).
    EXPECT_EQ(list[3], &c);
    EXPECT_EQ(list[1], &a);
    EXPECT_EQ(list[5], nullptr);
    // remove reports whether the pointer was found, so a second removal of the same pointer
    // returns false.
    EXPECT_TRUE(list.remove(&c));
    EXPECT_FALSE(list.remove(&c));
    EXPECT_EQ(list.size(), 4u);
    // With c gone the list is 4, 1, 2, 4, so index 3 is the second copy of d.
    EXPECT_EQ(list[3], &d);
    list.push_back(&c);  // the tail is still right after removing the old one
    EXPECT_EQ(list[4], &c);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    list.setIterator();
    EXPECT_EQ(list.current(), nullptr);
}

// Four threads each draw 1000 ids at once. The set reaching 4000 shows that genId repeated no id,
// within a thread or across threads.
TEST(NuvraIds, UniqueAcrossThreads)
{
    std::vector<std::thread> threads;
    std::vector<std::vector<int>> ids(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < 1000; ++i)
                ids[t].push_back(kdKma::genId());
        });
    for (auto& th : threads)
        th.join();
    std::set<int> all;
    for (auto& v : ids)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), 4000u);
}

TEST(NuvraTrace, OneTimestampedLinePerCall)
{
    const char* path = "nuvra_trace_test.txt";
    std::remove(path);
    kdTraceMgr* trace = kdTraceMgr::getInstance();
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace, kdTraceMgr::getInstance());
    trace->setLogFile(path);
    EXPECT_TRUE(trace->logTrace(KD_TRACE_ERROR, "bad %d", 7));
    EXPECT_TRUE(trace->logTrace(KD_TRACE_WARNING, "%s", "careful"));
    EXPECT_TRUE(trace->logTrace(KD_TRACE_INFO, "hello"));
    // Written and flushed before close: readable now.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    // A date of one- or two-digit fields and a four-digit year, then " @ ", the time as hh:mm:ss,
    // then " >> ".
    const std::regex stamp(R"(^\d{1,2}/\d{1,2}/\d{4} @ \d\d:\d\d:\d\d >> )");
    for (auto& line : lines)
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    // After the stamp comes the level name in brackets, then the printf-formatted message.
    EXPECT_NE(lines[0].find("[ERROR] bad 7"), std::string::npos);
    EXPECT_NE(lines[1].find("[WARNING] careful"), std::string::npos);
    EXPECT_NE(lines[2].find("[INFO] hello"), std::string::npos);
    // With no log file set, logTrace drops the line and returns false.
    trace->setLogFile(nullptr);
    EXPECT_FALSE(trace->logTrace(KD_TRACE_INFO, "dropped"));
    in.close();
    std::remove(path);
}

TEST(NuvraRoot, StartupRecordsVersion)
{
    // Logging is switched off first so startup writes no file. startup returns 0 on success and
    // keeps the requested GL version. shutdown returns 0 and clears the started flag.
    kdTraceMgr::getInstance()->setLogFile(nullptr);
    Kalidor* k = Kalidor::getInstance();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->startup(4, 1, nullptr), 0);
    EXPECT_TRUE(k->isStarted());
    EXPECT_EQ(k->getRequestedGlMajor(), 4);
    EXPECT_EQ(k->getRequestedGlMinor(), 1);
    EXPECT_EQ(k->shutdown(nullptr), 0);
    EXPECT_FALSE(k->isStarted());
}
