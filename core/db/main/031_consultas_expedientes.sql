-- The case lists, their searches and the query window show the newest case files first (by code,
-- or by year and number): descending indexes let them read the first screen of rows without
-- sorting every case file first.
CREATE DESCENDING INDEX IX_EXPEDIENTES_CODIGO_DESC ON EXPEDIENTES (CODIGO);
CREATE DESCENDING INDEX IX_EXPEDIENTES_ANO_NUMERO_DESC ON EXPEDIENTES (ANO, NUMERO);
