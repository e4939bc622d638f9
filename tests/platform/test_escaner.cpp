// Scanning through SANE's `test` backend: the devices listed and the default one, pages of every
// format the backend sends read into the right pictures, a feeder read to its end, options set
// before the scan, and errors and cancellations reported with the pages read before them; the
// same through the helper process, which also never waits for a driver that hangs.
#include "platform/escaner.h"
#include "platform/escanerproceso.h"
#include "platform/sane_prueba.h"
#include "support/modales.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace plataforma;

namespace {

class Escaner : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!prueba::hayBackendPruebaSane()) GTEST_SKIP() << "SANE's test backend is not installed";
        prueba::configurarSanePrueba();
        qunsetenv("SANE_DEFAULT_DEVICE");
    }

    // Scans and keeps the pages handed over.
    ResultadoEscaneo escanear(const PeticionEscaneo& p, QList<QImage>* paginas, const std::atomic<bool>* cancelar = nullptr)
    {
        return Escanear(p, [paginas](const QImage& i) { paginas->append(i); }, cancelar);
    }
};

// Every pixel of the picture has this colour.
bool todaDeColor(const QImage& i, QColor c)
{
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            if (i.pixelColor(x, y) != c) return false;
    return true;
}

int ppp(const QImage& i) { return qRound(i.dotsPerMeterX() * 0.0254); }

} // namespace

TEST_F(Escaner, ListaLosDispositivosYEligeElPorDefecto)
{
    const ListaEscaneres l = ListarEscaneres();
    ASSERT_EQ(l.estado, EstadoEscaner::Correcto) << l.error.toStdString();
    ASSERT_EQ(l.dispositivos.size(), 2);
    EXPECT_EQ(l.dispositivos[0].nombre, "test:0");
    EXPECT_EQ(l.dispositivos[1].nombre, "test:1");
    EXPECT_EQ(l.dispositivos[0].descripcion(), "Noname frontend-tester (test:0)");

    EXPECT_EQ(EscanerPorDefecto(l.dispositivos), 0);
    qputenv("SANE_DEFAULT_DEVICE", "test:1");
    EXPECT_EQ(EscanerPorDefecto(l.dispositivos), 1);
    // A default that names no device present falls back on the first one.
    qputenv("SANE_DEFAULT_DEVICE", "epson:libusb:001:002");
    EXPECT_EQ(EscanerPorDefecto(l.dispositivos), 0);
    qunsetenv("SANE_DEFAULT_DEVICE");
    EXPECT_EQ(EscanerPorDefecto({}), -1);

    prueba::sinEscaneresSane();
    const ListaEscaneres vacia = ListarEscaneres();
    EXPECT_EQ(vacia.estado, EstadoEscaner::Correcto);
    EXPECT_TRUE(vacia.dispositivos.isEmpty());
}

// One page per format the backend sends: its size, its resolution and its colours prove the
// samples were read with the right depth, bit order and meaning of the one-bit values.
TEST_F(Escaner, LeeCadaFormatoDePagina)
{
    struct Caso {
        const char* nombre;
        QStringList conf;
        QSize tamano;       // -1: not checked
        bool gris;
        QColor color;       // the whole page (invalid: not checked)
        int ppp;
    };
    const QList<Caso> casos = {
        {"grey 8 black", {}, {157, 196}, true, Qt::black, 50},
        {"grey 8 white", {"test-picture \"Solid white\""}, {157, 196}, true, Qt::white, 50},
        {"grey 1 white", {"depth 1", "test-picture \"Solid white\""}, {157, 196}, true, Qt::white, 50},
        {"grey 1 black", {"depth 1"}, {157, 196}, true, Qt::black, 50},
        {"grey 16 white", {"depth 16", "test-picture \"Solid white\""}, {157, 196}, true, Qt::white, 50},
        {"colour 8 white", {"mode Color", "test-picture \"Solid white\""}, {157, 196}, false, Qt::white, 50},
        {"colour 1 white", {"mode Color", "depth 1", "test-picture \"Solid white\""}, {157, 196}, false, Qt::white, 50},
        {"colour 16 black", {"mode Color", "depth 16"}, {157, 196}, false, Qt::black, 50},
        {"100 dpi", {"resolution 100.0"}, {314, 393}, true, Qt::black, 100},
        // Pixels lost at the end of each line: lines longer than the picture's width.
        {"ppl loss", {"ppl-loss 7", "test-picture \"Solid white\""}, {150, 196}, true, Qt::white, 50},
        // A hand scanner does not know the height before it ends (lines -1).
        {"hand scanner", {"hand-scanner true"}, {-1, -1}, true, Qt::black, 50},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        prueba::configurarSanePrueba(c.conf);
        QList<QImage> paginas;
        const ResultadoEscaneo r = escanear({}, &paginas);
        ASSERT_EQ(r.estado, EstadoEscaner::Correcto) << r.error.toStdString();
        EXPECT_EQ(r.dispositivo, "test:0");
        ASSERT_EQ(r.paginas, 1);
        ASSERT_EQ(paginas.size(), 1);
        const QImage& i = paginas[0];
        if (c.tamano.width() > 0) {
            EXPECT_EQ(i.size(), c.tamano);
        }
        EXPECT_GT(i.height(), 10);
        EXPECT_EQ(i.format() == QImage::Format_Grayscale8, c.gris);
        EXPECT_TRUE(todaDeColor(i, c.color)) << i.pixelColor(0, 0).name().toStdString();
        EXPECT_EQ(ppp(i), c.ppp);
    }
}

// A three-pass colour scanner sends red, green and blue as three frames in any order: the page
// is the same as the one a single-pass scanner sends.
TEST_F(Escaner, TresPasadasDanLaMismaPaginaQueUna)
{
    prueba::configurarSanePrueba({"mode Color", "test-picture \"Color pattern\""});
    QList<QImage> una;
    ASSERT_EQ(escanear({}, &una).estado, EstadoEscaner::Correcto);
    ASSERT_EQ(una.size(), 1);
    EXPECT_FALSE(todaDeColor(una[0], una[0].pixelColor(0, 0))); // a pattern, not a plain page

    for (const char* orden : {"RGB", "GBR", "BRG"}) {
        SCOPED_TRACE(orden);
        prueba::configurarSanePrueba({"mode Color", "test-picture \"Color pattern\"", "three-pass true",
                                      QStringLiteral("three-pass-order %1").arg(QLatin1String(orden))});
        QList<QImage> tres;
        const ResultadoEscaneo r = escanear({}, &tres);
        ASSERT_EQ(r.estado, EstadoEscaner::Correcto) << r.error.toStdString();
        ASSERT_EQ(tres.size(), 1);
        EXPECT_EQ(tres[0].convertToFormat(QImage::Format_RGB32), una[0].convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(Escaner, UnAlimentadorDaPaginasHastaVaciarse)
{
    PeticionEscaneo p;
    p.dispositivo = QStringLiteral("test:1");
    p.opciones = {{"mode", "Color"}, {"resolution", 30}, {"source", "Automatic Document Feeder"}};
    QList<QImage> paginas;
    const ResultadoEscaneo r = escanear(p, &paginas);
    ASSERT_EQ(r.estado, EstadoEscaner::Correcto) << r.error.toStdString();
    EXPECT_EQ(r.dispositivo, "test:1");
    // The backend's feeder holds ten sheets.
    EXPECT_EQ(r.paginas, 10);
    ASSERT_EQ(paginas.size(), 10);
    for (const QImage& i : paginas) {
        EXPECT_EQ(i.format(), QImage::Format_RGB888);
        EXPECT_EQ(ppp(i), 30);
        EXPECT_EQ(i.width(), 94); // 80 mm at 30 dpi
    }

    // A flatbed gives one page per scan.
    p.opciones = {{"source", "Flatbed"}};
    paginas.clear();
    EXPECT_EQ(escanear(p, &paginas).paginas, 1);
    EXPECT_EQ(paginas.size(), 1);
}

// Cancelling between two sheets of the feeder keeps the pages already read; cancelling in the
// middle of a page hands over nothing of it.
TEST_F(Escaner, CancelarConservaLasPaginasLeidas)
{
    PeticionEscaneo p;
    p.opciones = {{"source", "Automatic Document Feeder"}};
    std::atomic<bool> cancelar{false};
    QList<QImage> paginas;
    const ResultadoEscaneo r = Escanear(
        p,
        [&](const QImage& i) {
            paginas.append(i);
            if (paginas.size() == 3) cancelar = true;
        },
        &cancelar);
    EXPECT_EQ(r.estado, EstadoEscaner::Cancelado);
    EXPECT_EQ(r.paginas, 3);
    EXPECT_EQ(paginas.size(), 3);

    // A slow page (4.4 MB handed over one byte per read: several seconds), cancelled from
    // another thread.
    prueba::configurarSanePrueba({"resolution 600.0", "read-limit true", "read-limit-size 1"});
    cancelar = false;
    paginas.clear();
    std::thread reloj([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        cancelar = true;
    });
    QElapsedTimer t;
    t.start();
    const ResultadoEscaneo lenta = escanear({}, &paginas, &cancelar);
    reloj.join();
    EXPECT_EQ(lenta.estado, EstadoEscaner::Cancelado);
    EXPECT_EQ(lenta.paginas, 0);
    EXPECT_TRUE(paginas.isEmpty());
    EXPECT_LT(t.elapsed(), 2500);
}

TEST_F(Escaner, LosErroresSeInformanConSuMotivo)
{
    struct Caso {
        const char* nombre;
        QStringList conf;
        PeticionEscaneo peticion;
        EstadoEscaner estado;
        QString error;
    };
    PeticionEscaneo otro;
    otro.dispositivo = QStringLiteral("noexiste:0");
    PeticionEscaneo opcion;
    opcion.opciones = {{"nada", 1}};
    PeticionEscaneo largo;
    largo.opciones = {{"mode", QString(200, QLatin1Char('x'))}};
    PeticionEscaneo inactiva;
    inactiva.opciones = {{"three-pass", true}}; // only in colour mode
    const QList<Caso> casos = {
        {"jammed", {"read-status-code \"SANE_STATUS_JAMMED\""}, {}, EstadoEscaner::Error,
         "el papel se ha atascado en el alimentador"},
        {"cover", {"read-status-code \"SANE_STATUS_COVER_OPEN\""}, {}, EstadoEscaner::Error,
         "la tapa del escáner está abierta"},
        {"cancelled at the scanner", {"read-status-code \"SANE_STATUS_CANCELLED\""}, {}, EstadoEscaner::Cancelado,
         "operación cancelada"},
        {"no device", {}, {}, EstadoEscaner::SinDispositivo, "no se ha encontrado ningún escáner"},
        {"unknown device", {}, otro, EstadoEscaner::SinDispositivo,
         "no se ha podido abrir el escáner noexiste:0: datos o parámetros no válidos"},
        {"unknown option", {}, opcion, EstadoEscaner::Error, "el escáner no tiene la opción «nada»"},
        {"value too long", {}, largo, EstadoEscaner::Error,
         QStringLiteral("el valor «%1» es demasiado largo para la opción «mode» del escáner").arg(QString(200, QLatin1Char('x')))},
        {"inactive option", {}, inactiva, EstadoEscaner::Error,
         "la opción «three-pass» del escáner no se puede cambiar ahora"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        prueba::configurarSanePrueba(c.conf);
        if (c.estado == EstadoEscaner::SinDispositivo && c.peticion.dispositivo.isEmpty()) prueba::sinEscaneresSane();
        QList<QImage> paginas;
        const ResultadoEscaneo r = escanear(c.peticion, &paginas);
        EXPECT_EQ(r.estado, c.estado);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.paginas, 0);
        EXPECT_TRUE(paginas.isEmpty());
    }
}

TEST_F(Escaner, LaListaParaElegirDevuelveElElegidoOCancelar)
{
    const QList<DispositivoEscaner> lista = ListarEscaneres().dispositivos;
    ASSERT_EQ(lista.size(), 2);
    bool vista = false;
    prueba::alAparecer<DialogoSeleccionEscaner>(
        [](DialogoSeleccionEscaner* d) {
            // The current device comes selected.
            EXPECT_EQ(d->lista()->currentRow(), 0);
            EXPECT_EQ(d->lista()->item(1)->text(), "Noname frontend-tester (test:1)");
            d->lista()->setCurrentRow(1);
            d->findChild<QPushButton*>("bSeleccionar")->click();
        },
        &vista);
    EXPECT_EQ(SeleccionarEscaner(lista, -1), 1);
    EXPECT_TRUE(vista);

    prueba::alAparecer<DialogoSeleccionEscaner>(
        [](DialogoSeleccionEscaner* d) {
            EXPECT_EQ(d->lista()->currentRow(), 1);
            d->findChild<QPushButton*>("bCancelar")->click();
        },
        &vista);
    EXPECT_EQ(SeleccionarEscaner(lista, 1), -1);
    EXPECT_TRUE(vista);
}

// Through the helper process, a scan gives what the same scan gives in this process: every
// page, pixel for pixel with its format and resolution, and the same result, errors included;
// the list of scanners likewise.
TEST_F(Escaner, ElProcesoAparteDaLoMismoQueSane)
{
    struct Caso {
        const char* nombre;
        QStringList conf;
        PeticionEscaneo peticion;
    };
    PeticionEscaneo alimentador;
    alimentador.dispositivo = QStringLiteral("test:1");
    alimentador.opciones = {{"mode", "Color"}, {"resolution", 30}, {"source", "Automatic Document Feeder"}};
    PeticionEscaneo otro;
    otro.dispositivo = QStringLiteral("noexiste:0");
    PeticionEscaneo opcion;
    opcion.opciones = {{"nada", 1}};
    const QList<Caso> casos = {
        {"colour pattern", {"mode Color", "test-picture \"Color pattern\""}, {}},
        {"grey 16", {"depth 16", "test-picture \"Grid\""}, {}},
        {"line art", {"depth 1", "test-picture \"Grid\""}, {}},
        {"100 dpi", {"resolution 100.0", "test-picture \"Grid\""}, {}},
        {"feeder", {}, alimentador},
        {"jammed", {"read-status-code \"SANE_STATUS_JAMMED\""}, {}},
        {"unknown device", {}, otro},
        {"unknown option", {}, opcion},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        prueba::configurarSanePrueba(c.conf);
        QList<QImage> aqui;
        const ResultadoEscaneo esperado = escanear(c.peticion, &aqui);

        EscanerAparte aparte;
        QList<QImage> paginas;
        std::optional<ResultadoEscaneo> r;
        QObject::connect(&aparte, &EscanerAparte::pagina, [&](const QImage& i) { paginas.append(i); });
        QObject::connect(&aparte, &EscanerAparte::escaneoTerminado, [&](const ResultadoEscaneo& x) {
            EXPECT_FALSE(r.has_value()) << "two results";
            r = x;
        });
        aparte.escanear(c.peticion);
        EXPECT_TRUE(aparte.ocupado());
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.has_value(); }, 60000));
        EXPECT_FALSE(aparte.ocupado());
        EXPECT_EQ(r->estado, esperado.estado);
        EXPECT_EQ(r->error, esperado.error);
        EXPECT_EQ(r->paginas, esperado.paginas);
        EXPECT_EQ(r->dispositivo, esperado.dispositivo);
        ASSERT_EQ(paginas.size(), aqui.size());
        for (int i = 0; i < paginas.size(); ++i) {
            EXPECT_EQ(paginas[i].format(), aqui[i].format());
            EXPECT_EQ(paginas[i], aqui[i]) << i;
            EXPECT_EQ(ppp(paginas[i]), ppp(aqui[i]));
        }
    }

    prueba::configurarSanePrueba();
    EscanerAparte aparte;
    std::optional<ListaEscaneres> lista;
    QObject::connect(&aparte, &EscanerAparte::listaTerminada, [&](const ListaEscaneres& l) { lista = l; });
    aparte.listar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista.has_value(); }, 60000));
    EXPECT_EQ(lista->estado, EstadoEscaner::Correcto);
    ASSERT_EQ(lista->dispositivos.size(), 2);
    EXPECT_EQ(lista->dispositivos[1].descripcion(), "Noname frontend-tester (test:1)");
    EXPECT_EQ(lista->dispositivos[1].tipo, ListarEscaneres().dispositivos[1].tipo);
}

// A scanner silent for longer than the wait allowed ends the scan as not answering; one asked
// to cancel that hangs instead ends as cancelled within the term given to it; neither takes
// longer, and the next scan works.
TEST_F(Escaner, ElProcesoAparteNoEsperaSinLimite)
{
    struct Caso {
        const char* nombre;
        const char* modo;
        bool cancelar;
        EstadoEscaner estado;
        qint64 hasta; // ms
    };
    const QList<Caso> casos = {
        {"never answers", "colgar", false, EstadoEscaner::SinRespuesta, 800 + 3000},
        {"never answers, cancelled", "colgar", true, EstadoEscaner::Cancelado, PlazoFinEscaner + 3000},
        {"hangs in its cancel", "colgar-al-cancelar", true, EstadoEscaner::Cancelado, PlazoFinEscaner + 3000},
    };
    // Slow enough to be still scanning when cancelled.
    prueba::configurarSanePrueba({"resolution 400.0", "read-delay true", "read-delay-duration 200000"});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        qputenv("PLEITORA_ESCANER_PRUEBA", c.modo);
        EscanerAparte aparte;
        aparte.setEsperaSinRespuesta(c.cancelar ? EsperaEscanerPorDefecto : 800);
        std::optional<ResultadoEscaneo> r;
        QObject::connect(&aparte, &EscanerAparte::escaneoTerminado, [&](const ResultadoEscaneo& x) { r = x; });
        aparte.escanear({});
        QTest::qWait(300);
        QElapsedTimer t;
        t.start();
        if (c.cancelar) aparte.cancelar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.has_value(); }, 30000));
        qunsetenv("PLEITORA_ESCANER_PRUEBA");
        EXPECT_EQ(r->estado, c.estado);
        if (c.estado == EstadoEscaner::SinRespuesta) {
            EXPECT_EQ(r->error, "el escáner no responde");
        }
        EXPECT_LT(t.elapsed(), c.hasta);
        EXPECT_EQ(r->paginas, 0);
    }
    qunsetenv("PLEITORA_ESCANER_PRUEBA");
    prueba::configurarSanePrueba();
    EscanerAparte aparte;
    std::optional<ResultadoEscaneo> r;
    QList<QImage> paginas;
    QObject::connect(&aparte, &EscanerAparte::pagina, [&](const QImage& i) { paginas.append(i); });
    QObject::connect(&aparte, &EscanerAparte::escaneoTerminado, [&](const ResultadoEscaneo& x) { r = x; });
    aparte.escanear({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.has_value(); }, 60000));
    EXPECT_EQ(r->estado, EstadoEscaner::Correcto);
    EXPECT_EQ(paginas.size(), 1);
}
