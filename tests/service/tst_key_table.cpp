// The store's text-to-number table, against a map of nodes: through its growth, with texts that
// repeat, the empty text and texts it never saw.
#include "core/key_table.h"

#include <QTest>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

class KeyTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesMap_data();
    void matchesMap();
};

void KeyTableTest::matchesMap_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("growing from empty") << 5000 << false;
    QTest::newRow("reserved up front") << 5000 << true;
}

void KeyTableTest::matchesMap()
{
    QFETCH(int, items);
    QFETCH(bool, reserved);
    // Texts drawn from a small alphabet, so that many repeat and many share a beginning.
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < items; ++i) {
        std::string t(random() % 5, 'a');
        for (char& c : t) {
            c = static_cast<char>('a' + random() % 4);
        }
        texts.push_back(t);
    }
    const auto key_of = [&](std::uint32_t i) {
        return std::string_view(texts[i]);
    };
    dorvanik::KeyTable table;
    if (reserved) {
        table.reserve(texts.size(), key_of);
    }
    std::unordered_map<std::string, std::uint32_t> reference;
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
        const auto [it, added] = reference.try_emplace(texts[i], i);
        QCOMPARE(table.insert(texts[i], i, key_of), it->second); // the first item of a text stays
    }
    QCOMPARE(table.size(), reference.size());
    for (const auto& [text, item] : reference) {
        QCOMPARE(table.find(text, key_of), item);
    }
    for (const std::string missing : {"e", "aaaaaa", "ab ", "\xD9\x83"}) {
        QCOMPARE(table.find(missing, key_of), dorvanik::KeyTable::none);
    }
    QCOMPARE(table.find("", key_of), reference.count("") != 0 ? reference[""] : dorvanik::KeyTable::none);
}

QTEST_APPLESS_MAIN(KeyTableTest)
#include "tst_key_table.moc"
