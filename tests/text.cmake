# Fonts and text, colours and random numbers.
intro_test(text_font_parser_test SOURCES text_font_parser_test.cpp LIBS raylib unit::image_font)
intro_test(text_colors_random_test SOURCES text_colors_random_test.cpp LIBS raylib unit::random)
intro_test(text_draw_test SOURCES text_draw_test.cpp LIBS raylib)
