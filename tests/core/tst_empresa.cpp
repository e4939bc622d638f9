// The office record window "Configuración de la Empresa", offscreen inside a main window over a
// real database: the required fields in their order, a save another workstation sees that leaves
// the columns of other windows alone, the cancel that reads the row again, the logo picture (a
// chosen BMP, the default picture, a missing default picture), the municipality picker from the
// registry, and the single office row that is never duplicated nor deleted.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/data/dm.h"
#include "core/settings/ajustes.h"
#include "core/settings/frmempresa.h"
#include "core/state/globales.h"
#include "core/ui/selectores.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString kCancelar = QStringLiteral("¿Está seguro de cancelar los cambios?");

QLineEdit* caja(QWidget* w, const char* nombre)
{
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(nombre));
    if (!e) qFatal("falta la caja %s", nombre);
    return e;
}

// Types into a box as the user does: what was there goes first.
void escribir(QLineEdit* e, const QString& texto)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    for (const QChar c : texto) {
        if (c.unicode() < 128) QTest::keyClick(e, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier); // "é", "á"
    }
}

void pulsar(QWidget* w, const char* boton)
{
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(boton));
    if (!b) qFatal("falta el botón %s", boton);
    b->click();
}

QByteArray leerFichero(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A small picture of its own, as a BMP file's contents.
QByteArray bmp(QColor color, int lado = 6)
{
    QImage img(lado, lado, QImage::Format_RGB888);
    img.fill(color);
    QByteArray datos;
    QBuffer b(&datos);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    return datos;
}

// Chooses a file in the picture dialog as the user does, once the dialog has listed its folder
// (choosing while the folder is still being read races with the dialog's own selection). Returns
// the names the dialog lists there, sorted; the dialog is closed whatever happens.
QStringList elegir(QFileDialog* d, const QString& ruta)
{
    const QString carpeta = QFileInfo(ruta).absolutePath();
    d->setDirectory(carpeta);
    auto* modelo = d->findChild<QFileSystemModel*>();
    QStringList nombres;
    if (modelo) {
        QDeadlineTimer limite(5000);
        while (!limite.hasExpired() && modelo->rowCount(modelo->index(carpeta)) == 0) QTest::qWait(20);
        QTest::qWait(100); // the rest of the folder's rows
        const QModelIndex raiz = modelo->index(carpeta);
        for (int i = 0; i < modelo->rowCount(raiz); ++i) nombres << modelo->index(i, 0, raiz).data().toString();
        nombres.sort();
    }
    // Typed into the file name box, as selectFile() leaves a box with the focus alone.
    if (auto* caja = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) caja->setText(QFileInfo(ruta).fileName());
    if (d->selectedFiles() == QStringList{ruta}) static_cast<QDialog*>(d)->accept(); // QFileDialog::accept checks the file
    if (d->isVisible()) d->reject();
    return nombres;
}

bool escribirFichero(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

// The five required boxes in the order the save checks them, with their messages.
struct Obligatorio {
    const char* caja;
    const char* mensaje;
};
const Obligatorio kObligatorios[] = {
    {"edNombre", "Debe indicar el nombre de la clinica"},
    {"edDireccion", "Debe indicar la dirección de la clinica"},
    {"edMunicipio", "Debe indicar el municipio"},
    {"edProvincia", "Debe indicar la provincia"},
    {"edCodPostal", "Debe indicar el código postal"},
};
const char* kValores[] = {"Despacho Pérez", "Calle Mayor 1", "Alcalá de Henares", "Madrid", "28801"};

} // namespace

class TstEmpresa : public QObject {
    Q_OBJECT

    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;

    TfrmEmpresa* abrir()
    {
        TfrmEmpresa* w = MostrarEmpresa();
        if (w && !QTest::qWaitForWindowExposed(w)) qWarning("la ventana no se ha mostrado");
        return w;
    }
    // What another workstation reads of the office row.
    QVariantMap enOtra()
    {
        auto otra = m_bd->segundaConexion();
        return otra->primeraFila(QStringLiteral("SELECT * FROM EMPRESA"));
    }
    int filasEmpresa() { return dm->escalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")).toInt(); }

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1100, 750);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    void cleanupTestCase() { delete m_principal; }

    void init() { m_bd = std::make_unique<prueba::BaseDatosPrueba>(); }
    void cleanup()
    {
        // Away without their close rules: nothing may ask anything now.
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        registrarSeleccionarMunicipio(nullptr);
        setCarpetasBmp({});
        m_bd.reset();
    }

    void unaSolaVentana()
    {
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("frmEmpresa"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Configuración de la Empresa"));
        QCOMPARE(MostrarEmpresa(), w);
        QCOMPARE(m_area->subWindowList().size(), 1);
        QVERIFY(FormularioAbierto(QStringLiteral("frmEmpresa")));
    }

    // Each case empties one required box and every box after it: the message is that box's, so
    // the checks run in their order; the last case is the postal code after the four others passed.
    void obligatoriosEnOrden_data()
    {
        QTest::addColumn<int>("desde");
        QTest::addColumn<QString>("vacio");
        QTest::newRow("nombre") << 0 << QString();
        QTest::newRow("nombre en blanco") << 0 << QStringLiteral("   ");
        QTest::newRow("dirección") << 1 << QString();
        QTest::newRow("municipio") << 2 << QString();
        QTest::newRow("provincia") << 3 << QString();
        QTest::newRow("código postal") << 4 << QString();
        QTest::newRow("código postal en blanco") << 4 << QStringLiteral("  ");
    }
    void obligatoriosEnOrden()
    {
        QFETCH(int, desde);
        QFETCH(QString, vacio);
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        escribir(caja(w, "edCif"), QStringLiteral("B12345678"));
        for (int i = 0; i < 5; ++i) escribir(caja(w, kObligatorios[i].caja), i < desde ? QString::fromUtf8(kValores[i]) : vacio);
        QVERIFY(w->qryDatos->editando());

        prueba::Respuestas r({mrOk});
        w->boton(QStringLiteral("bpost"))->trigger();
        QCOMPARE(r.textos(), QStringList{QString::fromUtf8(kObligatorios[desde].mensaje)});
        QCOMPARE(r.ultimo().tipo, int(mtError));
        QCOMPARE(r.ultimo().botones, int(mbOk));
        QCOMPARE(w->focusWidget(), caja(w, kObligatorios[desde].caja));
        // Nothing was saved: the row is still being typed and the database has the old values.
        QVERIFY(w->qryDatos->editando());
        QVERIFY(!w->qryDatos->hayCambiosPendientes());
        QCOMPARE(enOtra().value("CIF"), QVariant());
    }

    void grabarEsDuraderoYSoloSusColumnas()
    {
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        // Meanwhile another window (or workstation) keeps its own columns of the same row.
        {
            auto otra = m_bd->segundaConexion();
            otra->ejecutar(QStringLiteral("UPDATE EMPRESA SET M_HOST = 'smtp.despacho.es', M_PORT = 587, M_USERNAME = 'buzon', "
                                          "IBAN = 'ES91', BANCO = '2100', SUCURSAL = '0418', DC = '45', CUENTA = '0200051332', "
                                          "SUFIJO = '002', PAIS = 'España', MONEDA = 'EUR'"));
        }
        for (int i = 0; i < 5; ++i) escribir(caja(w, kObligatorios[i].caja), QString::fromUtf8(kValores[i]));
        escribir(caja(w, "edCif"), QStringLiteral("b12345678"));
        escribir(caja(w, "edTelefono"), QStringLiteral("918880000"));
        escribir(caja(w, "edFax"), QStringLiteral("918880001"));
        escribir(caja(w, "edMail"), QStringLiteral("Despacho@Perez.es"));
        escribir(caja(w, "edWww"), QStringLiteral("www.Perez.es"));
        escribir(caja(w, "edNumeroColegiado"), QStringLiteral("ICAM 1234"));
        escribir(caja(w, "edCarpetaDocumentos"), QStringLiteral("Despacho/Cartas"));
        w->findChild<QCheckBox*>("chkMismaNumeracion")->click();
        w->findChild<QCheckBox*>("chkActivarLogs")->click();

        prueba::Respuestas r({mrSi});
        w->boton(QStringLiteral("bpost"))->trigger();
        QCOMPARE(r.textos(), QStringList{kGrabar});
        QVERIFY(!w->qryDatos->editando());
        QVERIFY(!w->qryDatos->hayCambiosPendientes());

        const QVariantMap fila = enOtra();
        // Upper-case boxes store capitals; mail, web and membership number as typed.
        QCOMPARE(fila.value("NOMBRE").toString(), QStringLiteral("DESPACHO PÉREZ"));
        QCOMPARE(fila.value("DIRECCION").toString(), QStringLiteral("CALLE MAYOR 1"));
        QCOMPARE(fila.value("MUNICIPIO").toString(), QStringLiteral("ALCALÁ DE HENARES"));
        QCOMPARE(fila.value("PROVINCIA").toString(), QStringLiteral("MADRID"));
        QCOMPARE(fila.value("CODPOSTAL").toString(), QStringLiteral("28801"));
        QCOMPARE(fila.value("CIF").toString(), QStringLiteral("B12345678"));
        QCOMPARE(fila.value("TELEFONO").toString(), QStringLiteral("918880000"));
        QCOMPARE(fila.value("FAX").toString(), QStringLiteral("918880001"));
        QCOMPARE(fila.value("MAIL").toString(), QStringLiteral("Despacho@Perez.es"));
        QCOMPARE(fila.value("WWW").toString(), QStringLiteral("www.Perez.es"));
        QCOMPARE(fila.value("NUMEROCOLEGIADO").toString(), QStringLiteral("ICAM 1234"));
        QCOMPARE(fila.value("CARPETA_DOCUMENTOS").toString(), QStringLiteral("Despacho/Cartas"));
        QCOMPARE(fila.value("SERIE_MISMANUMERACION").toString(), QStringLiteral("S"));
        QCOMPARE(fila.value("ACTIVAR_LOGS").toString(), QStringLiteral("S"));
        // The columns this window does not show keep what the other workstation wrote, although
        // the window read the row before.
        QCOMPARE(fila.value("M_HOST").toString(), QStringLiteral("smtp.despacho.es"));
        QCOMPARE(fila.value("M_PORT").toInt(), 587);
        QCOMPARE(fila.value("M_USERNAME").toString(), QStringLiteral("buzon"));
        QCOMPARE(fila.value("IBAN").toString(), QStringLiteral("ES91"));
        QCOMPARE(fila.value("BANCO").toString(), QStringLiteral("2100"));
        QCOMPARE(fila.value("CUENTA").toString(), QStringLiteral("0200051332"));
        QCOMPARE(fila.value("SUFIJO").toString(), QStringLiteral("002"));
        QCOMPARE(filasEmpresa(), 1);
    }

    void cancelarVuelveALeerLaFila()
    {
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        escribir(caja(w, "edNombre"), QStringLiteral("Borrador"));
        {
            auto otra = m_bd->segundaConexion();
            otra->ejecutar(QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'OTRO DESPACHO'"));
        }
        {
            prueba::Respuestas r({mrNo});
            w->boton(QStringLiteral("bcancel"))->trigger();
            QCOMPARE(r.textos(), QStringList{kCancelar});
        }
        QVERIFY(w->qryDatos->editando());
        QCOMPARE(caja(w, "edNombre")->text(), QStringLiteral("BORRADOR"));
        {
            prueba::Respuestas r({mrSi});
            w->boton(QStringLiteral("bcancel"))->trigger();
        }
        QVERIFY(!w->qryDatos->editando());
        // Not the value read when the window opened: the row as it now stands.
        QCOMPARE(caja(w, "edNombre")->text(), QStringLiteral("OTRO DESPACHO"));
        QVERIFY(w->boton(QStringLiteral("bpost")) && !w->boton(QStringLiteral("bpost"))->isEnabled());
    }

    void seleccionaImagen()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray rojo = bmp(Qt::red);
        const QString fichero = dir.filePath(QStringLiteral("LOGO.BMP"));
        QVERIFY(escribirFichero(fichero, rojo));
        const QString roto = dir.filePath(QStringLiteral("roto.bmp"));
        QVERIFY(escribirFichero(roto, "no es una imagen"));
        QVERIFY(escribirFichero(dir.filePath(QStringLiteral("notas.txt")), "texto"));

        dm->ejecutar(QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'X', DIRECCION = 'X', MUNICIPIO = 'X', PROVINCIA = 'X', "
                                    "CODPOSTAL = '1'"));
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        QString titulo;
        QStringList listados;
        bool visto = false;
        prueba::alAparecer<QFileDialog>(
            [&](QFileDialog* d) {
                titulo = d->windowTitle();
                listados = elegir(d, fichero);
            },
            &visto);
        pulsar(w, "bSeleccionaImagen");
        QVERIFY(visto);
        QCOMPARE(titulo, QStringLiteral("Selecciona Imagen"));
        // The upper-case BMP is offered with the lower-case one; other files are not.
        QCOMPARE(listados, (QStringList{QStringLiteral("LOGO.BMP"), QStringLiteral("roto.bmp")}));
        QVERIFY(w->qryDatos->editando());
        QCOMPARE(w->qryDatos->campo("LOGO").bytes(), rojo);

        // A file that is no picture leaves the logo as it was.
        {
            prueba::Respuestas r({mrOk});
            visto = false;
            prueba::alAparecer<QFileDialog>([&](QFileDialog* d) { elegir(d, roto); }, &visto);
            pulsar(w, "bSeleccionaImagen");
            QVERIFY(visto);
            QCOMPARE(r.textos().size(), 1);
            QVERIFY(r.ultimo().texto.startsWith(QStringLiteral("No se ha podido cargar la imagen ")));
        }
        QCOMPARE(w->qryDatos->campo("LOGO").bytes(), rojo);

        prueba::Respuestas r({mrSi});
        w->boton(QStringLiteral("bpost"))->trigger();
        QCOMPARE(enOtra().value("LOGO").toByteArray(), rojo);
    }

    void eliminaImagenPoneLaImagenPorDefecto()
    {
        const QByteArray escudo = leerFichero(QStringLiteral(PLEITORA_SOURCE_DIR "/bmp/escudoBlanco.bmp"));
        QVERIFY(!escudo.isEmpty());
        QVERIFY(!QImage::fromData(escudo).isNull());
        dm->ejecutar(QStringLiteral("UPDATE EMPRESA SET NOMBRE = 'X', DIRECCION = 'X', MUNICIPIO = 'X', PROVINCIA = 'X', "
                                    "CODPOSTAL = '1', LOGO = :l"),
                     {{"l", bmp(Qt::blue)}});

        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        pulsar(w, "bEliminaImagen");
        QVERIFY(w->qryDatos->editando());
        QCOMPARE(w->qryDatos->campo("LOGO").bytes(), escudo);
        prueba::Respuestas r({mrSi});
        w->boton(QStringLiteral("bpost"))->trigger();
        QCOMPARE(enOtra().value("LOGO").toByteArray(), escudo);
    }

    // The program folder's own picture goes before the one shipped with the program.
    void escudoDeLaCarpetaDelPrograma()
    {
        QTemporaryDir programa;
        QVERIFY(programa.isValid());
        const QString antes = RutaAplicacion;
        RutaAplicacion = programa.path();
        QVERIFY(QDir(programa.path()).mkpath(QStringLiteral("bmp")));
        const QByteArray propio = bmp(Qt::green);
        QVERIFY(escribirFichero(programa.filePath(QStringLiteral("bmp/escudoBlanco.bmp")), propio));
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        pulsar(w, "bEliminaImagen");
        RutaAplicacion = antes;
        QCOMPARE(w->qryDatos->campo("LOGO").bytes(), propio);
    }

    void sinImagenPorDefectoElLogoQuedaVacio()
    {
        dm->ejecutar(QStringLiteral("UPDATE EMPRESA SET LOGO = :l"), {{"l", bmp(Qt::blue)}});
        QTemporaryDir vacia;
        QVERIFY(vacia.isValid());
        setCarpetasBmp({vacia.path()});
        QCOMPARE(RutaEscudoBlanco(), QString());

        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        QVERIFY(!w->qryDatos->campo("LOGO").esNulo());
        prueba::Respuestas r({mrOk});
        pulsar(w, "bEliminaImagen");
        QCOMPARE(r.textos(), QStringList{QStringLiteral("No se encuentra la imagen por defecto escudoBlanco.bmp: el logotipo queda vacío")});
        QVERIFY(w->qryDatos->editando());
        QVERIFY(w->qryDatos->campo("LOGO").esNulo());
    }

    void municipioDelSelector()
    {
        // No picker registered: the button cannot be used.
        {
            TfrmEmpresa* w = abrir();
            QVERIFY(w);
            QVERIFY(!w->findChild<QToolButton*>("bMunicipio")->isEnabled());
            for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        }
        struct Eleccion {
            bool elegido;
            QString provincia, municipio;
        } eleccion{false, {}, {}};
        int llamadas = 0;
        registrarSeleccionarMunicipio([&](QString& provincia, QString& municipio, QString& pais, QWidget*) {
            ++llamadas;
            if (!eleccion.elegido) return false;
            provincia = eleccion.provincia;
            municipio = eleccion.municipio;
            pais = QStringLiteral("España");
            return true;
        });
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        auto* boton = w->findChild<QToolButton*>("bMunicipio");
        QVERIFY(boton->isEnabled());

        // Nothing chosen, or no province: the row stays as it was.
        boton->click();
        eleccion = {true, QString(), QStringLiteral("Alcalá de Henares")};
        boton->click();
        QCOMPARE(llamadas, 2);
        QVERIFY(!w->qryDatos->editando());

        eleccion = {true, QStringLiteral("Madrid"), QStringLiteral("Alcalá de Henares")};
        boton->click();
        QVERIFY(w->qryDatos->editando());
        QCOMPARE(caja(w, "edProvincia")->text(), QStringLiteral("MADRID"));
        QCOMPARE(caja(w, "edMunicipio")->text(), QStringLiteral("ALCALÁ DE HENARES"));
        QCOMPARE(w->qryDatos->valor("PROVINCIA").toString(), QStringLiteral("MADRID"));
    }

    void niOtraFilaNiBorrarla()
    {
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        const auto fuera = [w] {
            for (const char* n : {"binsert", "bDelete"}) {
                QAction* a = w->boton(QString::fromLatin1(n));
                if (!a || a->isVisible() || a->isEnabled()) return false;
            }
            return true;
        };
        QVERIFY(fuera());
        // Still away after an edit and its cancel (the base enables the browsing buttons again).
        escribir(caja(w, "edNombre"), QStringLiteral("X"));
        QVERIFY(fuera());
        {
            prueba::Respuestas r({mrSi});
            w->boton(QStringLiteral("bcancel"))->trigger();
        }
        QVERIFY(fuera());
        QVERIFY(w->boton(QStringLiteral("btnSalir"))->isEnabled());

        // The function keys find nothing to press (a message here would fail the test).
        {
            prueba::Respuestas r;
            QVERIFY(w->FormKeyDown(Qt::Key_F2));
            QVERIFY(w->FormKeyDown(Qt::Key_F10));
            QVERIFY(r.mostrados().isEmpty());
        }
        // The steps themselves refuse, whoever calls them.
        {
            prueba::Respuestas r({mrOk, mrOk});
            QVERIFY(!ejecutarConAviso([w] { w->bInsertClick(); }));
            QVERIFY(ejecutarConAviso([w] { w->bDeleteClick(); }));
            QCOMPARE(r.textos(),
                     (QStringList{QStringLiteral("Los datos de la empresa ocupan un único registro: no se puede crear otro"),
                                  QStringLiteral("Los datos de la empresa no se pueden eliminar")}));
        }
        QVERIFY(!w->qryDatos->editando());
        QVERIFY(!w->qryDatos->hayCambiosPendientes());
        QCOMPARE(filasEmpresa(), 1);
    }

    // A database without its office row (start-up always makes one) gets it from this window.
    void sinFilaSeCreaLaPrimera()
    {
        dm->ejecutar(QStringLiteral("DELETE FROM EMPRESA"));
        TfrmEmpresa* w = abrir();
        QVERIFY(w);
        for (int i = 0; i < 5; ++i) escribir(caja(w, kObligatorios[i].caja), QString::fromUtf8(kValores[i]));
        prueba::Respuestas r({mrSi});
        w->boton(QStringLiteral("bpost"))->trigger();
        QCOMPARE(filasEmpresa(), 1);
        const QVariantMap fila = enOtra();
        QCOMPARE(fila.value("NOMBRE").toString(), QStringLiteral("DESPACHO PÉREZ"));
        QVERIFY(fila.value("CODIGO").toInt() > 1); // from GEN_REMESAS, which the first row set to 1
        QCOMPARE(fila.value("SERIE_MISMANUMERACION").toString(), QStringLiteral("N"));
        QCOMPARE(fila.value("ACTIVAR_LOGS").toString(), QStringLiteral("N"));
        QCOMPARE(fila.value("PAIS").toString(), QStringLiteral("España"));
        QCOMPARE(fila.value("MONEDA").toString(), QStringLiteral("EUR"));
    }
};

PLEITORA_QTEST_MAIN(TstEmpresa)
#include "tst_empresa.moc"
