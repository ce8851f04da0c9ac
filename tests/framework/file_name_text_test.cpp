// SPDX-License-Identifier: GPL-3.0-or-later
// File names as text and back: every byte string comes back as it was, and names that are
// UTF-8 read as Qt reads them.

#include <QtTest>

#include "framework/file_name_text.h"

using namespace kelmarin;

class FileNameTextTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
};

void FileNameTextTest::roundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("plain") << QByteArray("scan 01.txt") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("two-, three- and four-byte characters")
        << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80") << true;
    // U+10080: its low surrogate, U+DC80, is also the stand-in for byte 0x80.
    QTest::newRow("a pair whose low half looks escaped") << QByteArray("\xf0\x90\x82\x80") << true;
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.txt") << false;
    QTest::newRow("bytes FF FE") << QByteArray("\xff\xfe.scn") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("a\x80z") << false;
    QTest::newRow("a sequence cut by the end") << QByteArray("a\xe2\x82") << false;
    QTest::newRow("a sequence cut by a plain byte") << QByteArray("\xe2\x82z") << false;
    QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("an encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("a valid pair after an escaped byte")
        << QByteArray("\xff\xf0\x90\x82\x80\x80") << false;
}

void FileNameTextTest::roundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const QString text = FileNameText(bytes);
    QCOMPARE(FileNameBytes(text), bytes);
    if (utf8) {
        QCOMPARE(text, QString::fromUtf8(bytes));
    } else {
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        QVERIFY(text != QString::fromUtf8(bytes));
    }
}

QTEST_APPLESS_MAIN(FileNameTextTest)
#include "file_name_text_test.moc"
