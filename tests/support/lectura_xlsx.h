// Reading an .xlsx workbook back in tests: its first sheet's cells by reference ("A1") with their
// type, value (shared and inline strings resolved) and number format, through libzip and pugixml.
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <string>
#include <vector>

namespace prueba {

struct CeldaXlsx {
    std::string tipo;  // "s" shared string, "b" boolean, "" number
    std::string valor; // the string itself for "s"
    std::string formato; // the number format of its style
    bool operator==(const CeldaXlsx&) const = default;
};

inline std::string entradaZip(zip_t* z, const char* nombre)
{
    zip_file_t* f = zip_fopen(z, nombre, 0);
    if (!f) return {};
    std::string r;
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) r.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
    return r;
}

inline std::map<std::string, CeldaXlsx> leerXlsx(const QString& fichero)
{
    std::map<std::string, CeldaXlsx> celdas;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(fichero).constData(), ZIP_RDONLY, &err);
    EXPECT_NE(z, nullptr) << "not a zip: " << fichero.toStdString();
    if (!z) return celdas;
    pugi::xml_document compartidas, hoja, estilos;
    const std::string sCompartidas = entradaZip(z, "xl/sharedStrings.xml");
    const std::string sHoja = entradaZip(z, "xl/worksheets/sheet1.xml");
    const std::string sEstilos = entradaZip(z, "xl/styles.xml");
    zip_close(z);
    EXPECT_TRUE(hoja.load_string(sHoja.c_str()));
    compartidas.load_string(sCompartidas.c_str());
    estilos.load_string(sEstilos.c_str());

    std::vector<std::string> cadenas;
    for (pugi::xml_node si : compartidas.child("sst").children("si")) {
        std::string t;
        for (const pugi::xpath_node& tn : si.select_nodes(".//t")) t += tn.node().text().get();
        cadenas.push_back(t);
    }
    std::map<int, std::string> formatos = {{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"},
                                           {14, "m/d/yy"}, {22, "m/d/yy h:mm"}};
    for (pugi::xml_node nf : estilos.child("styleSheet").child("numFmts").children("numFmt"))
        formatos[nf.attribute("numFmtId").as_int()] = nf.attribute("formatCode").value();
    std::vector<std::string> formatoDeEstilo;
    for (pugi::xml_node xf : estilos.child("styleSheet").child("cellXfs").children("xf"))
        formatoDeEstilo.push_back(formatos[xf.attribute("numFmtId").as_int()]);

    for (pugi::xml_node row : hoja.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) {
            CeldaXlsx celda;
            celda.tipo = c.attribute("t").value();
            celda.valor = c.child("v").text().get();
            if (celda.tipo == "s") celda.valor = cadenas.at(std::stoul(celda.valor));
            if (celda.tipo == "inlineStr") {
                // A string written in the cell itself (a workbook written row by row): read as
                // a shared one.
                celda.tipo = "s";
                celda.valor.clear();
                for (const pugi::xpath_node& tn : c.child("is").select_nodes(".//t")) celda.valor += tn.node().text().get();
            }
            const unsigned s = c.attribute("s").as_uint();
            celda.formato = s < formatoDeEstilo.size() ? formatoDeEstilo[s] : "";
            celdas[c.attribute("r").value()] = celda;
        }
    return celdas;
}

} // namespace prueba
