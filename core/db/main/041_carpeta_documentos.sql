-- The folder where merged documents are written, chosen in the office window. Empty: "Pleitora"
-- in each user's documents folder; a relative path or one that starts with "~" lies under each
-- user's home folder.
ALTER TABLE EMPRESA ADD CARPETA_DOCUMENTOS VARCHAR(255);
