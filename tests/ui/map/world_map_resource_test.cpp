// SPDX-License-Identifier: GPL-3.0-or-later
// The world map as the window program reaches it: embedded through the ui
// library's resources, which only work if the library's resource objects are
// linked into the program, and the same bytes as the file in share/.
#include <QFile>
#include <QTest>

#include "core/derive/world_map.h"

class WorldMapResourceTest : public QObject {
    Q_OBJECT
private slots:
    void embeddedMapIsTheCommittedFile() {
        QFile embedded(QStringLiteral(":/map/world-land-50m.kvmap"));
        QVERIFY2(embedded.open(QIODevice::ReadOnly), "the map is not among the program's resources");
        QFile committed(QStringLiteral(KAVRELL_SHARE "/world-land-50m.kvmap"));
        QVERIFY(committed.open(QIODevice::ReadOnly));
        const QByteArray bytes = embedded.readAll();
        QVERIFY(bytes == committed.readAll());
        const std::optional<kavrell::WorldMap> map =
            kavrell::ReadWorldMap({bytes.constData(), std::size_t(bytes.size())});
        QVERIFY(map);
        QVERIFY(!map->ringSizes.empty());
    }
};

QTEST_GUILESS_MAIN(WorldMapResourceTest)
#include "world_map_resource_test.moc"
