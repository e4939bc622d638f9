// The documents folder of a record as the windows show it (offscreen): the folder of each kind of
// record under the shared root, "Asociar" with its replace question, the scanned documents that
// never overwrite nor get lost, the Word document created or opened by a name the user typed, and
// file names from user text that never leave the record's folder.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/util/carpetas.h"
#include "core/ui/documentos.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/state/globales.h"
#include "platform/escritorio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

void escribir(const QString& ruta, const QByteArray& contenido)
{
    QFile f(ruta);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(ruta));
    f.write(contenido);
}

QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// Every file under the folder, relative to it.
QStringList ficherosBajo(const QString& carpeta)
{
    QStringList r;
    QDir raiz(carpeta);
    for (const QFileInfo& f : raiz.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) r << f.fileName();
    for (const QFileInfo& d : raiz.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        for (const QString& f : ficherosBajo(d.filePath())) r << d.fileName() + '/' + f;
    r.sort();
    return r;
}

} // namespace

class TstDocumentos : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_raiz;
    QStringList m_abiertos;

    QString origen(const QString& nombre, const QByteArray& contenido)
    {
        QDir().mkpath(m_raiz->path() + "/fuera");
        const QString ruta = m_raiz->path() + "/fuera/" + nombre;
        escribir(ruta, contenido);
        return ruta;
    }

private slots:
    void init()
    {
        m_raiz = std::make_unique<QTemporaryDir>();
        RutaCompartida = m_raiz->path() + "/compartida";
        QDir().mkpath(RutaCompartida);
        m_abiertos.clear();
        plataforma::setAbridor([this](const QString& f) {
            m_abiertos << f;
            return true;
        });
    }
    void cleanup()
    {
        plataforma::setAbridor(nullptr);
        serviciosExpediente() = ServiciosExpediente{};
    }

    // Each kind of record has its folder under ARCHIVOS, made when the first document comes;
    // a document of the same name is replaced only on "Sí"; the view lists the folder.
    void asociarEnCadaCarpeta_data()
    {
        QTest::addColumn<int>("clase");
        QTest::addColumn<int>("valor");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("expediente 123/2016") << 0 << 123 << "ARCHIVOS/2016-000123";
        QTest::newRow("cliente 42") << 1 << 42 << "ARCHIVOS/CLIENTES/00042";
        QTest::newRow("actuacion 77") << 2 << 77 << "ARCHIVOS/ACTUACIONES/0077";
        QTest::newRow("actuacion 12345") << 2 << 12345 << "ARCHIVOS/ACTUACIONES/012345";
        QTest::newRow("poder 12") << 3 << 12 << "ARCHIVOS/PODERES/0012";
    }
    void asociarEnCadaCarpeta()
    {
        QFETCH(int, clase);
        QFETCH(int, valor);
        QFETCH(QString, esperada);
        const QString carpeta = clase == 0   ? CarpetaExpediente(2016, valor)
                                : clase == 1 ? CarpetaCliente(valor)
                                : clase == 2 ? CarpetaActuacion(valor)
                                             : CarpetaPoder(valor);
        QCOMPARE(carpeta, RutaCompartida + '/' + esperada);
        prueba::Respuestas r;
        PanelDocumentos panel;
        panel.show();
        panel.setCarpeta(carpeta);
        QVERIFY(panel.btnAsociar()->isEnabled());
        QVERIFY(!panel.vista()->isVisible()); // no folder yet

        QCOMPARE(panel.asociarFichero(origen("Escrito García.pdf", "primero")), ResultadoCopia::Copiado);
        const QString copia = RutaCompartida + '/' + esperada + "/Escrito García.pdf";
        QCOMPARE(leer(copia), QByteArray("primero"));
        QVERIFY(panel.vista()->isVisible());
        QTRY_COMPARE(panel.nombresMostrados(), QStringList{"Escrito García.pdf"});

        const QString pregunta = "Ya existe el documento Escrito García.pdf en la carpeta.\r\n¿Desea reemplazarlo?";
        r << mrNo;
        QCOMPARE(panel.asociarFichero(origen("Escrito García.pdf", "segundo")), ResultadoCopia::Conservado);
        QCOMPARE(leer(copia), QByteArray("primero"));
        r << mrSi;
        QCOMPARE(panel.asociarFichero(origen("Escrito García.pdf", "tercero")), ResultadoCopia::Copiado);
        QCOMPARE(leer(copia), QByteArray("tercero"));
        QCOMPARE(r.textos(), (QStringList{pregunta, pregunta}));
        // Nothing else was left in the folder (no half-written copy).
        QCOMPARE(ficherosBajo(RutaCompartida + '/' + esperada), QStringList{"Escrito García.pdf"});
    }

    // No folder (no current record): no commands, no view.
    void sinRegistro()
    {
        PanelDocumentos panel;
        panel.show();
        panel.setCarpeta(QString());
        for (QPushButton* b : {panel.btnAsociar(), panel.btnRefrescar(), panel.btnWord(), panel.btnEscanear()})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!panel.vista()->isVisible());
        QCOMPARE(panel.crearDocumento("Acta"), QString());
        QVERIFY(m_abiertos.isEmpty());
    }

    // Names typed by the user become a file name of the folder itself: no separators, no "..",
    // no hidden file, nothing a share refuses.
    void nombresSeguros_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("normal con acentos") << "Demanda García Núñez" << "Demanda García Núñez";
        QTest::newRow("barra") << "acta 1/2024" << "acta 1_2024";
        QTest::newRow("subir dos niveles") << "../../fuera" << "_.._fuera";
        QTest::newRow("solo puntos") << ".." << "";
        QTest::newRow("oculto") << "  .oculto " << "oculto";
        QTest::newRow("ruta absoluta") << "/etc/passwd" << "_etc_passwd";
        QTest::newRow("unidad y barra invertida") << "C:\\datos\\x" << "C__datos_x";
        QTest::newRow("caracteres de windows") << "a*b?c\"d<e>f|g" << "a_b_c_d_e_f_g";
        QTest::newRow("salto de linea") << "uno\ndos" << "uno_dos";
        QTest::newRow("comilla") << "escrito d'Ors" << "escrito d'Ors";
    }
    void nombresSeguros()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, nombre);
        QCOMPARE(NombreDocumentoSeguro(tecleado), nombre);
        const QString carpeta = CarpetaExpediente(2024, 1);
        const QString ruta = RutaDocumento(carpeta, tecleado, "rtf");
        if (nombre.isEmpty()) QCOMPARE(ruta, QString());
        else QCOMPARE(ruta, carpeta + '/' + nombre + ".rtf");
    }

    // "Crear documento Word" through the program's own prompt: the document is made in the
    // folder and opened; a name that exists opens that document as it is; a name that tries to
    // leave the folder stays in it.
    void documentoWord()
    {
        prueba::Respuestas r;
        PanelDocumentos panel;
        panel.show();
        const QString carpeta = CarpetaCliente(42);
        panel.setCarpeta(carpeta);
        QVERIFY(panel.btnWord()->isEnabled());
        auto pedir = [](const QString& nombre) {
            prueba::alAparecer<TfrmNombreDocumento>([nombre](TfrmNombreDocumento* f) {
                QCOMPARE(f->windowTitle(), QString("Nombre del documento"));
                f->edNombre()->setText(nombre);
                f->btnAceptar()->click();
            });
        };
        pedir("Poder general");
        panel.btnWord()->click();
        const QString documento = carpeta + "/Poder general.rtf";
        QCOMPARE(m_abiertos, QStringList{documento});
        QVERIFY(leer(documento).startsWith("{\\rtf1"));

        escribir(documento, "{\\rtf1 ya escrito}");
        pedir("Poder general");
        panel.btnWord()->click();
        QCOMPARE(m_abiertos.size(), 2);
        QCOMPARE(leer(documento), QByteArray("{\\rtf1 ya escrito}"));

        pedir("../../../fuera");
        panel.btnWord()->click();
        QCOMPARE(m_abiertos.last(), carpeta + "/_.._.._fuera.rtf");
        QCOMPARE(ficherosBajo(m_raiz->path()),
                 (QStringList{"compartida/ARCHIVOS/CLIENTES/00042/Poder general.rtf",
                              "compartida/ARCHIVOS/CLIENTES/00042/_.._.._fuera.rtf"}));

        // Cancelled: nothing made.
        prueba::alAparecer<TfrmNombreDocumento>([](TfrmNombreDocumento* f) {
            f->edNombre()->setText("otro");
            f->btnCancelar()->click();
        });
        panel.btnWord()->click();
        QCOMPARE(m_abiertos.size(), 3);
        QVERIFY(r.textos().isEmpty());
    }

    // Once the templates register their name prompt, it is the one asked; a name with nothing
    // usable in it is refused with a message.
    void documentoWordConPideNombreFichero()
    {
        prueba::Respuestas r;
        QStringList nombres{"Recurso", " ... "};
        serviciosExpediente().PideNombreFichero = [&](QString& nombre, bool& acepta) {
            nombre = nombres.takeFirst();
            acepta = true;
        };
        PanelDocumentos panel;
        panel.setCarpeta(CarpetaActuacion(12345));
        QCOMPARE(panel.crearDocumento(), CarpetaActuacion(12345) + "/Recurso.rtf");
        r << mrOk;
        QCOMPARE(panel.crearDocumento(), QString());
        QCOMPARE(r.textos(), QStringList{"Debe indicar el nombre del documento"});
        QCOMPARE(m_abiertos, QStringList{CarpetaActuacion(12345) + "/Recurso.rtf"});
    }

    // "Escanear" waits for the scanner; a scan whose name is taken is kept under the next free
    // name and the document there stays as it was.
    void escanear()
    {
        prueba::Respuestas r;
        PanelDocumentos panel;
        panel.show();
        const QString carpeta = CarpetaExpediente(2016, 123);
        panel.setCarpeta(carpeta);
        QVERIFY(!panel.btnEscanear()->isEnabled());
        QByteArray pagina = "pagina 1";
        serviciosExpediente().EscanearAFichero = [&](QString& fichero) { fichero = origen("escaneo.pdf", pagina); };
        panel.actualizarComandos();
        QVERIFY(panel.btnEscanear()->isEnabled());

        panel.btnEscanear()->click();
        pagina = "pagina 2";
        panel.btnEscanear()->click();
        pagina = "pagina 3";
        QCOMPARE(panel.escanear(), carpeta + "/escaneo (3).pdf");
        QCOMPARE(leer(carpeta + "/escaneo.pdf"), QByteArray("pagina 1"));
        QCOMPARE(leer(carpeta + "/escaneo (2).pdf"), QByteArray("pagina 2"));
        QCOMPARE(leer(carpeta + "/escaneo (3).pdf"), QByteArray("pagina 3"));
        QTRY_COMPARE(panel.nombresMostrados(), (QStringList{"escaneo (2).pdf", "escaneo (3).pdf", "escaneo.pdf"}));

        // Nothing scanned: nothing stored, nothing said.
        serviciosExpediente().EscanearAFichero = [](QString& fichero) { fichero = "  "; };
        QCOMPARE(panel.escanear(), QString());
        QVERIFY(r.textos().isEmpty());
    }

    // A double click opens a document with the desktop's program.
    void abrirDocumento()
    {
        const QString carpeta = CarpetaPoder(3);
        CrearCarpetaDocumentos(carpeta);
        escribir(carpeta + "/escritura.pdf", "x");
        PanelDocumentos panel;
        panel.show();
        panel.setCarpeta(carpeta);
        QTRY_COMPARE(panel.nombresMostrados(), QStringList{"escritura.pdf"});
        const QModelIndex i = panel.modelo()->index(carpeta + "/escritura.pdf");
        QVERIFY(i.isValid());
        panel.abrir(i);
        QCOMPARE(m_abiertos, QStringList{carpeta + "/escritura.pdf"});
    }
};

PLEITORA_QTEST_MAIN(TstDocumentos)
#include "tst_documentos.moc"
