// The commands the main window does itself: the background picture and fondo.dat, undoing the
// closing of the fiscal year, the help manual, compacting the empty folders, the printer set-up,
// the navigation pane switch, the language combo and the about box.
#include "ventana_principal.h"

#include "support/respuestas.h"

#include "core/report/frmacerca.h"
#include "core/report/impresora.h"
#include "app/barranavegacion.h"
#include "core/ui/ventanas.h"
#include "platform/escritorio.h"

#include <QComboBox>
#include <QDirIterator>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>

#include <gtest/gtest.h>

using prueba::Programa;
using prueba::Respuestas;
using prueba::Terca;

namespace {

QString leer(const QString& fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<sin fichero>");
}

void escribir(const QString& fichero, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

QString imagenDe(const QColor& color, const QString& fichero)
{
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(color);
    EXPECT_TRUE(i.save(fichero, "BMP"));
    return fichero;
}

// Types the file's name in the dialog and presses its Open button, as a person would.
void elegir(QFileDialog* d, const QString& fichero)
{
    auto* nombre = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(nombre);
    nombre->setText(fichero);
    static_cast<QDialog*>(d)->accept();
}

// The colour in the middle of what the client area paints behind the children.
QColor colorDelFondo(TMainForm& w)
{
    const QImage pintado = w.area()->background().texture().toImage();
    return pintado.isNull() ? QColor() : pintado.pixelColor(pintado.width() / 2, pintado.height() / 2);
}

} // namespace

TEST(FondoPantalla, UnFicheroQueNoExisteDejaElDeDiseno)
{
    Programa p;
    escribir(FicheroFondo(), (RutaAplicacion + "/fondos/borrado.jpg\r\n").toUtf8());
    Respuestas r;
    ASSERT_TRUE(p.arrancar());
    TMainForm& w = *p.ventana;
    EXPECT_EQ(w.fondo(), TMainForm::fondoDiseno());
    // Stretched to the client area.
    EXPECT_EQ(w.area()->background().texture().size(), w.area()->viewport()->size());
    EXPECT_EQ(leer(FicheroFondo()), RutaAplicacion + "/fondos/borrado.jpg\r\n"); // left as it was
}

TEST(FondoPantalla, ElegirUnaImagenReescribeFondoDat)
{
    Programa p;
    const QString rojo = imagenDe(Qt::red, RutaAplicacion + "/fondos/ROJO.BMP");
    escribir(RutaAplicacion + "/fondos/roto.jpg", "no es una imagen");
    Respuestas r;
    ASSERT_TRUE(p.arrancar());
    TMainForm& w = *p.ventana;
    EXPECT_FALSE(QFileInfo::exists(FicheroFondo()));

    // Given up: nothing changes.
    bool visto = false;
    prueba::alAparecer<QFileDialog>([](QFileDialog* d) { d->reject(); }, &visto);
    p.accion("Fondo Pantalla")->trigger();
    EXPECT_TRUE(visto);
    EXPECT_FALSE(QFileInfo::exists(FicheroFondo()));
    EXPECT_EQ(w.fondo(), TMainForm::fondoDiseno());

    // A file that is not a picture: told, and the stored choice stays as it was.
    r << mrOk;
    prueba::alAparecer<QFileDialog>(
        [](QFileDialog* d) {
            elegir(d, RutaAplicacion + "/fondos/roto.jpg");
        },
        &visto);
    p.accion("Fondo Pantalla")->trigger();
    EXPECT_TRUE(visto);
    EXPECT_EQ(r.ultimo().tipo, int(mtError));
    EXPECT_FALSE(QFileInfo::exists(FicheroFondo()));

    // The dialog opens in the fondos folder and takes upper-case extensions.
    QString carpeta;
    prueba::alAparecer<QFileDialog>(
        [&](QFileDialog* d) {
            carpeta = d->directory().absolutePath();
            d->selectNameFilter(d->nameFilters().value(1));
            elegir(d, rojo);
        },
        &visto);
    p.accion("Cambiar el fondo del programa")->trigger();
    EXPECT_TRUE(visto);
    EXPECT_EQ(carpeta, RutaAplicacion + "/fondos");
    EXPECT_EQ(leer(FicheroFondo()).trimmed(), rojo);
    EXPECT_EQ(colorDelFondo(w), QColor(Qt::red));
    w.resize(w.width() - 100, w.height() - 50);
    QTest::qWait(20);
    EXPECT_EQ(w.area()->background().texture().size(), w.area()->viewport()->size());

    // The next start shows it again.
    ASSERT_TRUE(w.close());
    ASSERT_TRUE(p.arrancar());
    EXPECT_EQ(colorDelFondo(*p.ventana), QColor(Qt::red));
}

TEST(DeshacerCierre, SoloLasLineasDelCierreDelEjercicioActivo)
{
    const int y = QDate::currentDate().year();
    enum Diario { Ninguno, Acepta, Rechaza };
    struct Caso {
        const char* nombre;
        const char* cerrado;
        int confirma;
        Diario diario;
        QList<int> quedan;
        const char* cerradoDespues;
        QStringList mensajes;
    };
    const QList<int> todas = {1, 2, 3, 4, 5, 6, 7};
    const QString pregunta = "¿Está seguro de eliminar el cierre de ejercicio?";
    const Caso casos[] = {
        {"abierto", "N", mrSi, Ninguno, todas, "N", {pregunta, "El ejercicio no está cerrado"}},
        {"no confirmado", "S", mrNo, Ninguno, todas, "S", {pregunta}},
        {"cerrado", "S", mrSi, Ninguno, {3, 4, 5, 6, 7}, "N", {pregunta, "El cierre del ejercicio se ha eliminado"}},
        {"cerrado con el diario abierto", "S", mrSi, Acepta, {3, 4, 5, 6, 7}, "N",
         {pregunta, "El cierre del ejercicio se ha eliminado"}},
        // The journal window kept open (its own question answered No): nothing is undone.
        {"el diario no se cierra", "S", mrSi, Rechaza, todas, "S", {pregunta}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Programa p;
        // The closing's entries are known by their kind: a line a user commented the same stays. The
        // lines are written before the years are closed (a closed year's lines admit no change).
        const QString linea = "INSERT INTO DIARIO (CODIGO, ASIENTO, ASIENTODIRECTO, EJERCICIO_CONTABLE, COMENTARIOS, CLASE_ASIENTO) "
                              "VALUES (%1, %1, 'S', %2, '%3', %4)";
        p.preparar({linea.arg(1).arg(y).arg("Asiento de Regularización", "'R'"),
                    linea.arg(2).arg(y).arg("Asiento de Cierre", "'C'"),
                    linea.arg(3).arg(y).arg("Asiento de Apertura", "'A'"),
                    linea.arg(4).arg(y).arg("asiento de cierre", "NULL"),
                    linea.arg(5).arg(y - 1).arg("Asiento de Cierre", "'C'"),
                    linea.arg(6).arg(y).arg("Minuta 12", "NULL"),
                    linea.arg(7).arg(y).arg("Asiento de Cierre", "NULL"),
                    QString("UPDATE EJERCICIOS SET CERRADO = '%1' WHERE ACTIVADO = 'S'").arg(c.cerrado),
                    QString("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (9999, %1, 'N', 'S')").arg(y - 1)});
        {
            Respuestas r;
            ASSERT_TRUE(p.arrancar());
        }
        TMainForm& w = *p.ventana;
        Terca* diario = nullptr;
        if (c.diario != Ninguno) {
            diario = new Terca;
            diario->setObjectName("frmDiario");
            diario->dejar = c.diario == Acepta;
            MostrarHija(diario);
        }
        w.panel(4)->setText("antes");
        Respuestas r({c.confirma});
        for (int i = 1; i < c.mensajes.size(); ++i) r << mrOk;
        w.acciones("acDeshacerCierre").first()->trigger();
        EXPECT_EQ(r.textos(), c.mensajes);
        if (c.mensajes.size() > 1) {
            EXPECT_EQ(r.ultimo().tipo, int(c.mensajes.last().startsWith("El cierre") ? mtInformacion : mtAtencion));
        }
        if (diario) {
            EXPECT_EQ(diario->preguntas, 1);
        }
        EXPECT_EQ(FormularioAbierto("frmDiario"), c.diario == Rechaza);

        // What another workstation sees: durable as soon as the command ends.
        auto otra = p.bd.segundaConexion();
        QList<int> quedan;
        fb::Sentencia s(otra->datos, otra->transacion, "SELECT CODIGO FROM DIARIO ORDER BY CODIGO");
        s.ejecutar();
        while (s.siguiente()) quedan << s.valor("CODIGO").toInt();
        EXPECT_EQ(quedan, c.quedan);
        EXPECT_EQ(otra->escalar("SELECT CERRADO FROM EJERCICIOS WHERE ACTIVADO = 'S'").toString(), c.cerradoDespues);
        EXPECT_EQ(otra->escalar("SELECT CERRADO FROM EJERCICIOS WHERE CODIGO = 9999").toString(), "S");
        otra->desconectar();

        // The fiscal-year panel is shown again after any confirmed answer.
        const QString esperado = c.confirma == mrNo ? QString("antes")
                                                    : QString("EJERCICIO CONTABLE: %1%2").arg(y).arg(QString(c.cerradoDespues) == "S" ? " *CERRADO*" : "");
        EXPECT_EQ(w.panel(4)->text(), esperado);
        if (diario && c.diario == Rechaza) diario->dejar = true;
    }
}

TEST(ManualDeAyuda, SinManualOSinVisorSeAvisa)
{
    const QString sinVisor = "No se ha podido iniciar el manual de ayuda, necesita tener \r\ninstalado el programa Adobe Reader.";
    struct Caso {
        const char* nombre;
        bool hayManual;
        bool abre;
        bool avisa;
    };
    const Caso casos[] = {
        {"sin manual", false, true, true},
        {"ningún programa lo abre", true, false, true},
        {"abierto", true, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Programa p;
        {
            Respuestas r;
            ASSERT_TRUE(p.arrancar());
        }
        const QString manual = RutaAplicacionBase + "/manual/manual_pleitora.pdf";
        if (c.hayManual) escribir(manual, "%PDF-1.4\n");
        QStringList abiertos;
        plataforma::setAbridor([&](const QString& f) {
            abiertos << f;
            return c.abre;
        });
        Respuestas r;
        if (c.avisa) r << mrOk;
        p.accion("Ayuda")->trigger();
        plataforma::setAbridor(nullptr);
        if (c.avisa) {
            // Without the manual the user is told so, and where it was looked for; a reader is
            // asked for only when there is a manual that nothing opens.
            const QString aviso = c.hayManual ? sinVisor
                                              : "El manual de ayuda no está instalado.\r\nSe ha buscado en: " + manual;
            EXPECT_EQ(r.textos(), QStringList{aviso});
            EXPECT_EQ(r.ultimo().tipo, int(mtInformacion));
            EXPECT_EQ(r.ultimo().botones, int(mbOk));
        }
        EXPECT_EQ(abiertos, c.hayManual ? QStringList{QFileInfo(manual).absoluteFilePath()} : QStringList());
    }
}

TEST(CompactarCarpetas, QuitaLasVaciasDeLasCuatroCarpetasBajoUnaEsperaModal)
{
    Programa p;
    {
        Respuestas r;
        ASSERT_TRUE(p.arrancar());
    }
    const QString archivos = RutaCompartida + "/ARCHIVOS";
    for (const char* d : {"ACTUACIONES/12/borradores", "CLIENTES/5", "CLIENTES/6", "PODERES", "EXPEDIENTES/2024/7"})
        QDir().mkpath(archivos + "/" + d);
    escribir(archivos + "/CLIENTES/6/dni.pdf", "x");
    escribir(archivos + "/EXPEDIENTES/2024/.oculto", "x");

    QString espera;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        if (auto* f = qobject_cast<TfrmProceso*>(QApplication::activeModalWidget())) {
            espera = f->texto();
            modal = f->isModal() || f->windowModality() != Qt::NonModal;
        }
    });
    Respuestas r; // no message follows
    p.accion("Compactar carpetas vacias")->trigger();
    EXPECT_EQ(espera, "Compactando, espere ...");
    EXPECT_TRUE(modal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // the wait window is gone

    QStringList quedan;
    QDirIterator it(archivos, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) quedan << it.next().mid(archivos.size() + 1);
    quedan.sort();
    EXPECT_EQ(quedan, QStringList({"CLIENTES", "CLIENTES/6", "EXPEDIENTES", "EXPEDIENTES/2024"}));
    EXPECT_TRUE(QFileInfo::exists(archivos + "/CLIENTES/6/dni.pdf"));
}

TEST(VentanaPrincipal, ImpresoraBarraIdiomaYAcercaDe)
{
    Programa p;
    Respuestas r; // none of these says anything
    ASSERT_TRUE(p.arrancar());
    TMainForm& w = *p.ventana;

    // The printer set-up works on the program's one printer, the one reports print on.
    QPrinter* usada = nullptr;
    bool visto = false;
    prueba::alAparecer<QPrintDialog>(
        [&](QPrintDialog* d) {
            usada = d->printer();
            d->reject();
        },
        &visto);
    p.accion("Seleccionar Impresora")->trigger();
    EXPECT_TRUE(visto);
    EXPECT_EQ(usada, &ImpresoraPrograma());

    // The navigation pane comes and goes.
    p.accion("Activar/Desactivar barra de herramientas")->trigger();
    EXPECT_FALSE(w.barra()->isVisible());
    p.accion("Activar/Desactivar barra de herramientas")->trigger();
    EXPECT_TRUE(w.barra()->isVisible());

    // Choosing a language shows the choice and nothing else: the program goes on.
    w.Idioma()->setCurrentIndex(1);
    QTest::qWait(20);
    EXPECT_EQ(w.Idioma()->currentText(), "Catalán");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(dm->conectado());

    prueba::alAparecer<TfrmAcerca>([](TfrmAcerca* f) { f->btnCerrarClick(); }, &visto);
    p.accion("Acerca de...")->trigger();
    EXPECT_TRUE(visto);
}
