" Parvel scripts: *.aut files.
autocmd BufRead,BufNewFile *.aut setfiletype parvel
